#pragma once
// The music and sound-effect switches, read once from the preference store ("music" and
// "sound", integers; absent means on), and the notification raised when the music switch
// changes.
#include <cstdint>
#include <functional>
#include <vector>

namespace Quarn::Audio {

// Listeners called in the order they were added.
class Notification {
  public:
    using Listener = std::function<void()>;
    /// Adds `listener` under `owner`, the key that removes it again.
    void Add(const void* owner, Listener listener);
    /// Removes every listener `owner` added.
    void Remove(const void* owner);
    /// Calls the listeners. One removed by an earlier listener of the same call is skipped;
    /// one added during the call is first called by the next.
    void Invoke();
    size_t Count() const { return listeners_.size(); }

  private:
    struct Entry {
        uint64_t id;
        const void* owner;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    uint64_t nextId_ = 1;
};

class Settings {
  public:
    /// Loads the switches on first use; true unless "music" holds 0.
    static bool IsMusicOn();
    /// Loads the switches on first use; true unless "sound" holds 0.
    static bool IsSoundOn();
    /// Reads both switches from the running engine's preference store, once per run.
    static void Load();
    /// Turns music on or off at once and for the next start ("music" is written 1 or 0 later
    /// in the frame); the music player hears of a change through onMusicSettingChanged.
    static void SetMusicOn(bool on);
    /// Turns sound effects on or off at once and for the next start ("sound", 1 or 0).
    static void SetSoundOn(bool on);
    /// Forgets the switches, so the next query reads the store again: a new run in the same
    /// process (each test's engine is one).
    static void Unload();

    /// Raised when the music switch changes; the music player listens to it.
    static inline Notification onMusicSettingChanged;

  private:
    static inline bool areSettingsLoaded = false;
    static inline bool isMusicOn = true;
    static inline bool isSoundOn = true;
};

}  // namespace Quarn::Audio
