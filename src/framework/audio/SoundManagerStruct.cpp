/*
 * Turns each audio request into one command and publishes it on the event bus, with the command
 * type itself as the channel. The short overloads of PlayMusic and PlaySound forward to the full
 * ones, and each full shortcut fills a fresh command and ends in Trigger. Fields an action doesn't
 * use keep their defaults, so a receiver has to look at SoundAction before trusting the rest: a
 * music command, for instance, carries Volume 0.
 */
#include "framework/audio/SoundManagerStruct.hpp"

#include "framework/core/DataEvent.hpp"

namespace Vantrel {

void SoundManagerStruct::Trigger(const SoundManagerStruct& playerMatch) {
    // Notify hands each observer its own copy, so a handler that alters the command doesn't affect
    // the next one.
    DataEvent::DataEvent::Notify<SoundManagerStruct>(playerMatch);
}

void SoundManagerStruct::PlayMusic(const std::string& name, bool additive) {
    // The nullptr becomes an empty std::function, which throws std::bad_function_call if called,
    // so a receiver must test the callback first.
    PlayMusic(name, nullptr, additive);
}

void SoundManagerStruct::PlayMusic(const std::string& name, std::function<void()> onFinishCallback,
                                   bool additive) {
    SoundManagerStruct command;
    command.SoundAction = SoundActions::Music;
    command.Name = name;
    command.OnFinishPlayCallback = std::move(onFinishCallback);
    command.Additive = additive;
    Trigger(command);
}

void SoundManagerStruct::PlaySound(const std::string& name, float delay, bool additive) {
    PlaySound(name, nullptr, delay, nullptr, additive);
}

void SoundManagerStruct::PlaySound(const std::string& name, std::function<void()> onFinishCallback,
                                   float delay, std::function<void()> onFinishDelay,
                                   bool additive) {
    SoundManagerStruct command;
    command.SoundAction = SoundActions::Sound;
    command.Name = name;
    command.OnFinishPlayCallback = std::move(onFinishCallback);
    command.OnFinishDelayCallback = std::move(onFinishDelay);
    command.Delay = delay;
    command.Additive = additive;
    Trigger(command);
}

void SoundManagerStruct::StopSound(const std::string& name) {
    SoundManagerStruct command;
    command.SoundAction = SoundActions::StopSound;
    command.Name = name;
    Trigger(command);
}

void SoundManagerStruct::ChangeMusicVolume(float volume) {
    SoundManagerStruct command;
    command.SoundAction = SoundActions::ChangeMusicVolume;
    // Passed on as given, with no clamping here.
    command.Volume = volume;
    Trigger(command);
}

void SoundManagerStruct::ChangeSoundVolume(float volume) {
    SoundManagerStruct command;
    command.SoundAction = SoundActions::ChangSoundVolume;
    command.Volume = volume;
    Trigger(command);
}

void SoundManagerStruct::ChangeSnapshot(const std::string& name) {
    SoundManagerStruct command;
    command.SoundAction = SoundActions::Snapshot;
    command.Name = name;
    Trigger(command);
}

} // namespace Vantrel
