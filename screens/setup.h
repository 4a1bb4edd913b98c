// The setup screen: colours, type of play, names and initials, board size.
#pragma once

#include <string>

void RunSetupScreen(std::string& name1, std::string& name2, char& gameType);
