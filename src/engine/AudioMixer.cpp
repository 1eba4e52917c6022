/*
 * Looks up groups and snapshots by exact name with a linear search, and fades volumes by writing
 * straight into each group. A snapshot passes its transition on to the mixer that made it, which
 * notes each group's present volume as the start. Later calls to Advance interpolate from there
 * and empty the blend list at the end.
 */
#include "engine/AudioMixer.hpp"

#include <algorithm>

namespace engine {

void AudioMixerSnapshot::TransitionTo(double seconds) const {
    m_mixer->StartTransition(*this, seconds);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, float volume) {
    // A group that already exists keeps its present volume; the `volume` argument counts only for
    // a new one.
    if (auto group = FindGroup(name)) {
        return group;
    }
    auto group = std::make_shared<AudioMixerGroup>();
    group->Name = name;
    group->Volume = volume;
    m_groups.push_back(group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& name) const {
    for (const auto& group : m_groups) {
        if (group->Name == name) {
            return group;
        }
    }
    return nullptr;
}

const AudioMixerSnapshot& AudioMixer::AddSnapshot(const std::string& name,
                                                  std::map<std::string, float> volumes) {
    for (auto& snapshot : m_snapshots) {
        if (snapshot->m_name == name) {
            // Replaced in place, so references handed out earlier stay valid and see the new
            // volumes. A running blend keeps the targets it copied.
            snapshot->m_volumes = std::move(volumes);
            return *snapshot;
        }
    }
    auto snapshot = std::make_unique<AudioMixerSnapshot>();
    snapshot->m_mixer = this;
    snapshot->m_name = name;
    snapshot->m_volumes = std::move(volumes);
    m_snapshots.push_back(std::move(snapshot));
    return *m_snapshots.back();
}

const AudioMixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) const {
    for (const auto& snapshot : m_snapshots) {
        if (snapshot->m_name == name) {
            return snapshot.get();
        }
    }
    return nullptr;
}

void AudioMixer::StartTransition(const AudioMixerSnapshot& snapshot, double seconds) {
    // An unfinished blend is dropped where it stands: groups the new snapshot does not name stay
    // at their half-faded volume.
    m_blend.clear();
    for (const auto& [name, volume] : snapshot.m_volumes) {
        if (auto group = FindGroup(name)) {
            m_blend.push_back({group, group->Volume, volume});
        }
    }
    m_blendLength = std::max(seconds, 0.0);
    m_blendElapsed = 0;
    // With a length of 0 this applies the targets at once; otherwise it writes the starting
    // volumes back unchanged.
    Advance(0);
}

void AudioMixer::Advance(double seconds) {
    if (m_blend.empty()) {
        return;
    }
    m_blendElapsed += seconds;
    // The allowance lets a blend as long as a whole number of frames end on its last frame.
    const double t = m_blendElapsed >= m_blendLength - 1e-9 ? 1.0 : m_blendElapsed / m_blendLength;
    for (const auto& blend : m_blend) {
        // From 1 to 0.2 over 2 seconds, 0.5 seconds in: t is 0.25 and the volume 0.8. A volume set
        // elsewhere during the blend is overwritten here.
        blend.group->Volume = static_cast<float>(blend.from + (blend.to - blend.from) * t);
    }
    if (t >= 1) {
        m_blend.clear();
    }
}

} // namespace engine
