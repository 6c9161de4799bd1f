// list_client.h — a frame client that draws whatever its test puts in the frame's draw list, for
// renderer tests that run a real App without a scene:
//
//   ListClient client;
//   client.fill = [&](DrawList& out) { out.addQuad({.texture = t}, Affine{}, 0, 0, 100, 100, Color{}); };
//   app.setClient(&client);
#pragma once

#include "engine/app.h"

#include <functional>
#include <string>
#include <vector>

struct ListClient final : engine::FrameClient {
    std::function<void(engine::DrawList&)> fill;
    void input(const engine::InputEvent&) override {}
    void updateTweens(double) override {}
    void enterFrame(double) override {}
    bool needsRedraw() override { return true; }
    bool animating() const override { return false; }
    void draw(engine::DrawList& out, double) override {
        if (fill) fill(out);
    }
    std::vector<engine::NamedObject> find(const std::string&) override { return {}; }
    std::vector<engine::NamedObject> controls() override { return {}; }
    std::vector<engine::ShownText> texts() override { return {}; }
};
