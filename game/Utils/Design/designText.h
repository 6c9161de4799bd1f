// designText.h — the game's texts: plain texts that shrink to fit a width, texts with an outline,
// texts bent along an arc, embossed texts and the standard outlined title text.
//
// Strings are UTF-8; lengths and upper case count characters (engine/utf8.h). Every operation takes
// one parameter record; texts are made with designScene::resources().
#pragma once

#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"

#include "engine/display_objects.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace designText {

struct Glow {
    double size = 2; // radius of the outline, canvas units
    designColor::Color fillColor = designColor::outline;
    designFont::Offset offset; // moves every copy
};

struct Arche {
    double radius = 500;         // canvas units
    std::optional<double> angle; // degrees between two letters; default from the average width
};

struct TextParams {
    engine::GroupPtr group; // parent; the text is inserted into it when given
    std::string text;
    double x = 0, y = 0;
    std::optional<double> width, height;        // a box: the text wraps inside it
    std::optional<designFont::FontRecord> font; // none: the default font
    std::optional<std::string> language;        // whose fonts draw what the font lacks; none: the interface's
    std::optional<double> fontSize;             // none: 24 (defaultText: 40)
    engine::TextAlign align = engine::TextAlign::Left; // "left", "center", "right" within the box
    std::optional<designColor::Color> fillColor;       // none: white
    double anchorX = 0.5, anchorY = 0.5;
    std::optional<double> maxWidth;                  // shrink limit, canvas units
    std::optional<int> maxLines;                     // a wrapped text shrinks to this many lines
    std::optional<Glow> glow;                        // outline texts
    std::optional<Arche> arche;                      // arched texts
    std::optional<designColor::Color> glowFillColor; // defaultText's outline colour
};

struct EmbossColor {
    struct Rgb {
        float r = 1, g = 1, b = 1;
    };
    Rgb highlight{1, 1, 1};
    Rgb shadow{0, 0, 0};
};

struct EmbossedParams {
    engine::GroupPtr group;
    std::string text;
    double x = 0, y = 0;
    std::optional<double> width, height;
    std::string font; // a font name; empty: the default font
    double fontSize = 24;
    engine::TextAlign align = engine::TextAlign::Left;
    std::optional<designColor::Color> fillColor;
    EmbossColor color;
};

// A number as a text shows: integers without a fraction, others in their shortest form.
std::string numberText(double value);

// An engine text that keeps its font size and shrinks to its maxTextWidth.
class DesignText : public engine::Text {
public:
    static std::shared_ptr<DesignText> create(engine::Resources& resources, const TextParams& params);

    std::optional<double> maxTextWidth;
    std::optional<int> maxTextLines; // a text wrapped in a box shrinks until it takes no more lines
    double designFontSize = 0;       // the size it was made with, before any shrinking
    double fontSize() const { return engine::Text::fontSize(); }

    // Shows the value, then applies the shrink rule.
    void setText(std::string_view value);
    void setText(const char* value) { setText(std::string_view(value)); }
    void setText(const std::string& value) { setText(std::string_view(value)); }
    template <class N>
    requires(std::integral<N> || std::floating_point<N>) void setText(N value) {
        setText(numberText(static_cast<double>(value)));
    }
    // While wider than maxTextWidth (or on more lines than maxTextLines) and larger than 5, lowers
    // the font size by 1. Never raises it.
    void checkMaxWidth();

protected:
    DesignText() = default;
};

// A group at (x, y) with eight copies of the text around the main text, drawn beneath it.
class OutlineText : public engine::Group {
public:
    static std::shared_ptr<OutlineText> create();

    engine::DisplayObjectPtr mainText;               // a DesignText, or an arched group
    std::vector<engine::DisplayObjectPtr> glowTexts; // eight, in the outline colour
    // The main text when it is a plain text (not arched), else null.
    DesignText* mainDesignText() const;

    // Sets the value on the main text and every copy (plain texts only).
    void setText(std::string_view value);
    void setText(const char* value) { setText(std::string_view(value)); }
    void setText(const std::string& value) { setText(std::string_view(value)); }
    template <class N>
    requires(std::integral<N> || std::floating_point<N>) void setText(N value) {
        setText(numberText(static_cast<double>(value)));
    }

protected:
    OutlineText() = default;
};

// A group centred on the circle of the arc; one text (or outline text) per character.
class ArchedText : public engine::Group {
public:
    static std::shared_ptr<ArchedText> create();
    std::vector<engine::DisplayObjectPtr> letters; // left to right
    std::vector<double> angles;                    // degrees, per letter (270 is straight up)

protected:
    ArchedText() = default;
};

std::shared_ptr<DesignText> newText(const TextParams& params);

// Every text shown under `root` (outline copies and the letters of arched texts left out), for the
// driver: its string, its size as made and as shrunk, its shrink limit, laid-out width and lines,
// and its bounds on the canvas.
nlohmann::json textReport(const engine::DisplayObject& root);

struct AverageTextSize {
    double width = 0, height = 0;
};
// Average width of one upper-cased character and the line height, in the given font and size.
AverageTextSize getAverageTextSize(const TextParams& params);

engine::GroupPtr newEmbossedText(const EmbossedParams& params);
std::shared_ptr<OutlineText> newOutlineText(const TextParams& params);
std::shared_ptr<ArchedText> newArchedText(const TextParams& params);
// arche: an arched text; else glow: an outline text; else a text object.
engine::DisplayObjectPtr newArcheGlowText(const TextParams& params);
// Title font, size 40, white, an outline of 2 in glowFillColor (default the dark green) one unit down.
std::shared_ptr<OutlineText> defaultText(const TextParams& params);

} // namespace designText
