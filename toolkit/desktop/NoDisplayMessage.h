#pragma once

#include <QString>

// One line for the player when no window can be opened, naming what was tried.
QString noDisplayMessage();
