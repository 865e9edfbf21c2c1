// A printer component that fails is a printer that cannot do the step.
#pragma once

#include "card_devices/CardPrinter.h"
#include "card_devices/Matica.h"

namespace personalization {

template <class Call>
int Guarded(Call call)
{
    try {
        return call();
    } catch (const card_devices::ComError&) {
        return card_devices::CardPrinterNotAvailable;
    }
}

} // namespace personalization
