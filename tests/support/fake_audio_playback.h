#pragma once

#include "platform/audio_playback.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace veltro::test {

class FakeAudioPlayback;

// A player that plays nothing: it records what it is asked and reports what the test makes it
// report (position, duration, completion), as the engine would on the player's thread.
class FakeAudioPlayer final : public platform::AudioPlayer {
public:
    explicit FakeAudioPlayer(FakeAudioPlayback& owner);
    ~FakeAudioPlayer() override;

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }
    void setReleaseMode(platform::AudioReleaseMode mode) override {
        releaseMode = mode;
        releaseModeSet = true;
    }
    QCoro::Task<void> setSourceUrl(QString url) override;
    void resume() override {
        setPlaying(true);
        ++resumes;
    }
    void pause() override {
        setPlaying(false);
        ++pauses;
    }

    void reportPosition(std::chrono::milliseconds at) {
        if (m_handlers.position) m_handlers.position(at);
    }
    void reportDuration(std::chrono::milliseconds length) {
        if (m_handlers.duration) m_handlers.duration(length);
    }
    // The end of the recording: not playing, then the completion.
    void complete() {
        setPlaying(false);
        if (m_handlers.completed) m_handlers.completed();
    }

    bool playing = false;
    bool releaseModeSet = false;
    platform::AudioReleaseMode releaseMode = platform::AudioReleaseMode::stop;
    QString source;
    int resumes = 0;
    int pauses = 0;

private:
    void setPlaying(bool now) {
        if (now == playing) return;
        playing = now;
        if (m_handlers.playingChanged) m_handlers.playingChanged(now);
    }

    FakeAudioPlayback& m_owner;
    Handlers m_handlers;
};

// Audio playback whose players the test drives; it knows the one player alive at a time.
class FakeAudioPlayback final : public platform::AudioPlayback {
public:
    std::unique_ptr<platform::AudioPlayer> createPlayer() override {
        ++playersMade;
        return std::make_unique<FakeAudioPlayer>(*this);
    }

    FakeAudioPlayer* player = nullptr;  // the live player, null when none
    int playersMade = 0;
    QStringList sourcesSet;      // every address a player was given, in order
    bool refuseSources = false;  // every source fails to load
};

inline FakeAudioPlayer::FakeAudioPlayer(FakeAudioPlayback& owner) : m_owner(owner) {
    m_owner.player = this;
}

inline FakeAudioPlayer::~FakeAudioPlayer() {
    if (m_owner.player == this) m_owner.player = nullptr;
}

inline QCoro::Task<void> FakeAudioPlayer::setSourceUrl(QString url) {
    m_owner.sourcesSet << url;
    if (m_owner.refuseSources) throw platform::AudioPlaybackError("the stream cannot be opened");
    source = url;
    co_return;
}

}  // namespace veltro::test
