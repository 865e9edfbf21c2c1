// The status-bar text. The main window installs the sink that shows it; the
// default drops the text.
#pragma once

#include "core/Seam.h"

#include <QString>

class IStatusTextSink {
public:
    virtual ~IStatusTextSink() = default;
    // Called on any thread; the sink keeps its own copy of the text.
    virtual void SetStatusText(const QString& text) = 0;
};

template <>
IStatusTextSink& Seam<IStatusTextSink>::Default();

// Hands the text to the installed sink.
void SetStatusText(const QString& text);
