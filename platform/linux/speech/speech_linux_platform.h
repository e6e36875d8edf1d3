#pragma once

#include <mutex>
#include <string_view>

#include "platform/linux/speech/pulse_audio_engine.h"
#include "platform/linux/speech/speech_main_loop.h"
#include "platform/linux/speech/sphinx_recognizer.h"
#include "platform/speech/platform.h"

namespace zandrel::speech::linux {

// Recognition runs on PocketSphinx with Debian's US English model; without it there is none.
inline SpeechWords linuxSpeechWords() {
  return {"Speech recognition isn't available right now: the US English speech model of PocketSphinx "
          "(package pocketsphinx-en-us) is not installed or could not be loaded."};
}

// A plain Linux desktop has no permission model for speech recognition or the microphone: both
// are granted, at once.
class GrantedAuthorisation : public SpeechAuthorisation {
public:
  void requestSpeech(std::function<void(SpeechAccess)> answer) override { answer(SpeechAccess::authorised); }
  MicrophoneAccess microphoneStatus() override { return MicrophoneAccess::authorised; }
  void requestMicrophone(std::function<void(bool granted)> answer) override { answer(true); }
};

// Standard output and the end of the process. An exit waits briefly for a line being written, so
// that "stop" never cuts an event line in half.
class StdoutProcess : public SpeechProcess {
public:
  void writeLine(std::string_view json) override;
  void end(int status) override;

private:
  std::timed_mutex writing_;
};

// The real machine for the dictation program: PulseAudio capture, PocketSphinx recognition and a
// main loop on the calling thread.
class LinuxSpeech {
public:
  LinuxSpeech();
  LinuxSpeech(const LinuxSpeech&) = delete;
  LinuxSpeech& operator=(const LinuxSpeech&) = delete;

  SpeechPlatform& platform() { return platform_; }
  SpeechMainLoop& loop() { return loop_; }

private:
  SteadyClock clock_;
  SpeechMainLoop loop_{clock_};
  GrantedAuthorisation authorisation_;
  SphinxRecognizers recognizers_;
  PulseAudioEngine audio_;
  StdoutProcess process_;
  SpeechWords words_ = linuxSpeechWords();
  SpeechPlatform platform_;
};

}  // namespace zandrel::speech::linux
