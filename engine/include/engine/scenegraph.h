// scenegraph.h — the display tree, input, tweens, runtime listeners and scenes as one object that
// the frame loop drives (App::setClient).
//
// Each frame the loop calls, in order: input() for each queued event, updateTweens() (tweens, then
// the scene transition), enterFrame() (runtime enter-frame listeners, then objects that asked for
// frames) and, when the frame is drawn, draw(). Stage layering: the scene layer (scenes().layer())
// is the stage's first child; the game puts its stage background beneath it and its top panel
// above it.
#pragma once

#include "engine/app.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/tween.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SceneGraphConfig {
    CanvasSize canvas;
    TapThresholds taps;
};

class SceneGraph final : public FrameClient {
public:
    explicit SceneGraph(SceneGraphConfig config = {});
    ~SceneGraph() override;

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    Runtime& runtime() { return runtime_; }
    Input& touches() { return input_; }
    Transitions& transitions() { return transitions_; }
    SceneManager& scenes() { return *scenes_; }
    const CanvasSize& canvas() const { return config_.canvas; }

    // The back key: the runtime's back-key listeners; true when one handled it.
    bool backKey() { return runtime_.backKey(); }

    // FrameClient
    void input(const InputEvent& e) override;
    void updateTweens(double nowMs) override;
    void enterFrame(double nowMs) override;
    bool needsRedraw() override { return stage_->isDirty(); }
    bool animating() const override;
    void draw(DrawList& out, double nowMs) override;
    std::vector<NamedObject> find(const std::string& name) override;
    std::vector<NamedObject> controls() override;
    std::vector<ShownText> texts() override;

private:
    SceneGraphConfig config_;
    std::shared_ptr<Stage> stage_;
    Runtime runtime_;
    Input input_;
    Transitions transitions_;
    std::unique_ptr<SceneManager> scenes_;
};

// Every object of that name on the stage, in drawing order, as the driver reports them.
std::vector<NamedObject> findNamed(Stage& stage, const std::string& name);
// Every shown named object on the stage that takes taps at its centre, in drawing order.
std::vector<NamedObject> namedControls(Stage& stage);
// Every shown text on the stage that is not blank, in drawing order, with its rendered size.
std::vector<ShownText> shownTexts(Stage& stage);

} // namespace engine
