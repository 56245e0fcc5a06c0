#pragma once

// Picks an icon theme when the session names none that has pictures for folders and file
// types: a bare X server or a virtual display leaves Qt with no theme or only hicolor, and
// every item of the tree and list would then be drawn without its picture.
void ChooseIconTheme();
