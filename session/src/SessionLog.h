// Log lines of the connection code (never values of secrets).
#pragma once

#include <QString>

void SessionLog(const QString& line);
