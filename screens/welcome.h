// The welcome screen with its star field and WELCOME animation, and the fanfare.
#pragma once

void ShowWelcomeScreen();
void PlayFanfare();
