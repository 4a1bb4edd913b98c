# The font files the font generator turns into tables: shared by the native and the web build.
set(KORVANEL_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Folder of the VGA console fonts")
set(KORVANEL_HERSHEY_FONTS /usr/share/hershey-fonts CACHE PATH "Folder of the Hershey fonts")
set(FONT_INPUTS
  ${KORVANEL_CONSOLE_FONTS}/Uni2-VGA8.psf.gz
  ${KORVANEL_CONSOLE_FONTS}/Uni2-VGA16.psf.gz
  ${KORVANEL_HERSHEY_FONTS}/rowmant.jhf
  ${KORVANEL_HERSHEY_FONTS}/rowmans.jhf
  ${KORVANEL_HERSHEY_FONTS}/greekc.jhf
  ${KORVANEL_HERSHEY_FONTS}/greeks.jhf
  ${KORVANEL_HERSHEY_FONTS}/mathlow.jhf)
