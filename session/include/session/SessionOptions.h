// The options the session reads (PIN cache rules, window activation, the
// login certificate warning period). The application installs its loaded
// options; until then the defaults hold.
#pragma once

#include "core/RovOption.h"

#include <memory>

const CRovOption& SessionOptions();
// Installs the options (null: the defaults again).
void SetSessionOptions(std::shared_ptr<const CRovOption> options);
