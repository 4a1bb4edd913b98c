# Build-time script: the Debian copyright file, its head written by hand (copyright.in) and the
# project's own licence appended from LICENSE, so the two never differ.
#   cmake -DHEAD=copyright.in -DLICENSE=LICENSE -DHOMEPAGE=URL -DOUT=copyright -P copyright.cmake
file(READ "${HEAD}" head)
string(REPLACE "@KORVANEL_HOMEPAGE@" "${HOMEPAGE}" head "${head}")
file(READ "${LICENSE}" text)
# The Expat text as Debian files it starts at the copyright line: "MIT License" is a title.
string(REGEX REPLACE "^MIT License\n+" "" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
# A licence text in a copyright file is indented by one space, a blank line written " .".
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
file(WRITE "${OUT}" "${head} ${text}\n")
