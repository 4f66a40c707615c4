#include "app/Sound.h"

// Placeholder until the mixer layer lands: the game runs silently.
namespace SoundSystem {

bool soundEnabled = false;
Channel* musicChannel = nullptr;
Channel* effectsChannel = nullptr;

void init() { soundEnabled = false; }
void release() {}
Stream* sound(int) { return nullptr; }
void playMusic(int, bool) {}
void playEffect(int) {}
void setPaused(Channel*, bool) {}
bool isPaused(Channel*) { return false; }

}  // namespace SoundSystem
