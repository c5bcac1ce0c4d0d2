// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A media player whose clock the test turns by hand, and which can be told to fail any step.

#include "tune/media_player.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vorlen::test {

class FakePlayer final : public MediaControl, public MediaPosition, public BasicAudio
{
public:
    bool RenderFile(const std::string& path) override
    {
        rendered = path;
        return renderSucceeds;
    }
    bool Run() override
    {
        ++runs;
        return runSucceeds;
    }
    bool Stop() override
    {
        ++stops;
        return true;
    }
    bool get_Duration(double& seconds) override
    {
        seconds = duration;
        return true;
    }
    bool get_CurrentPosition(double& seconds) override
    {
        seconds = position;
        return true;
    }

    std::string rendered;
    bool renderSucceeds = true;
    bool runSucceeds = true;
    int runs = 0;
    int stops = 0;
    double duration = 1.0;
    double position = 0.0;
};

// Makes fake players and keeps them for the test to look at.
struct FakePlayers
{
    MediaPlayerFactory factory()
    {
        return [this]() -> std::shared_ptr<MediaControl> {
            if (!canCreate)
                return nullptr;
            if (whileMaking)
                whileMaking();
            auto player = std::make_shared<FakePlayer>();
            player->renderSucceeds = renderSucceeds;
            player->duration = duration;
            made.push_back(player);
            return player;
        };
    }
    FakePlayer& last() { return *made.back(); }

    // Runs as each player is made, where the real one reads its SoundFont.
    std::function<void()> whileMaking;
    bool canCreate = true;
    bool renderSucceeds = true;
    double duration = 1.0;
    std::vector<std::shared_ptr<FakePlayer>> made;
};

} // namespace vorlen::test
