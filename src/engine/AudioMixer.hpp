// A mixer: named output groups, each with its own volume, and named snapshots, each a set of
// group volumes that the mixer can switch to at once or blend to over a time.
//
// Main thread only; the software mix reads group volumes on the main thread too. A blend
// advances with the unscaled frame time (the mixer's update mode is always unscaled).
// Not supported: nested groups, effects, sends, exposed parameters.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioMixer;

// Where a source's sound goes; the effective volume of a source is its volume times this one.
struct AudioMixerGroup {
    std::string Name;
    float Volume = 1;
};

class AudioMixerSnapshot {
public:
    const std::string& Name() const { return m_name; }
    // Blends every group this snapshot names to its volume over `seconds`; 0 switches at once.
    void TransitionTo(double seconds) const;

private:
    friend class AudioMixer;
    AudioMixer* m_mixer = nullptr;
    std::string m_name;
    std::map<std::string, float> m_volumes; // by group name
};

class AudioMixer {
public:
    // Adds a group, or returns the one of that name.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, float volume = 1);
    // Exact name; null when there is none.
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& name) const;
    // Adds or replaces a snapshot; a group it names that does not exist is ignored when applied.
    const AudioMixerSnapshot& AddSnapshot(const std::string& name,
                                          std::map<std::string, float> volumes);
    // Exact name; null when there is none.
    const AudioMixerSnapshot* FindSnapshot(const std::string& name) const;

    // Moves a blend on by `seconds`; the software mix calls it once a frame.
    void Advance(double seconds);

private:
    friend class AudioMixerSnapshot;
    void StartTransition(const AudioMixerSnapshot& snapshot, double seconds);

    struct Blend {
        std::shared_ptr<AudioMixerGroup> group;
        float from = 0;
        float to = 0;
    };

    std::vector<std::shared_ptr<AudioMixerGroup>> m_groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_snapshots;
    std::vector<Blend> m_blend;
    double m_blendLength = 0;
    double m_blendElapsed = 0;
};

} // namespace engine
