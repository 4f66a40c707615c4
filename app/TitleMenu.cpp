#include "app/TitleMenu.h"

#include <GL/glew.h>

#include "app/Application.h"
#include "app/Input.h"
#include "app/Sound.h"

void setUpMenu() {
  SoundSystem::init();
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, startupOptions.width, startupOptions.height);
  previousTime = currentTime();
}

void menuInput() {}

void menuDraw() {}

void menuTransition() {}

void destroyMenu() {}
