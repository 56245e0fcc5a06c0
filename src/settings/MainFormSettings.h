#pragma once

#include "TPSetting.h"

#include <QList>

// The settings the main window declares, in order: its seven font bindings, then the named
// values of the window set, the options and the user tools.
QList<TPSettingDeclaration> mainFormDeclarations();
// The preview window's declarations: its seven font bindings.
QList<TPSettingDeclaration> previewFormDeclarations();
