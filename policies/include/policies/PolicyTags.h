// The tag editor over a certificate policy's rules: its uniqueness
// definition with the tags of its X.509 profile, and the fields of its
// expiry notices with the attributes of its subscriber profile.
#pragma once

#include <QString>

#include <cstdint>

class CRovDoc;
class QWidget;

namespace policies {

// The uniqueness definition of a new policy (its editor starts from the
// profile's tags alone and needs a profile) or of a stored one (no profile
// chosen: the editor opens without its tags). True with the edited text.
bool EditUniquenessTags(CRovDoc* doc, int profileId, bool newPolicy, QString& text, QWidget* parent);

// One field of the expiry notices, with the tags of the subscriber profile
// (none when the policy has none). True with the edited text.
bool EditNoticeTags(CRovDoc* doc, int clientProfileId, uint32_t title, QString& text, QWidget* parent);

}  // namespace policies
