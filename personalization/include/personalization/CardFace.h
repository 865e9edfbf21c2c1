// The card face: the token policy's layout for the card printer filled with
// the run's placeholders, rendered for each face the model prints, and sent
// to the printer: as ribbon panels to an Evolis printer, as a print job of the
// system's printer to a Fargo (the card bitmaps) or a Matica printer (the
// filled-in layouts). A face that cannot be made or printed fails the card:
// it is rejected and the run goes on with errors.
#pragma once

#include "card_layout/XmlConverter.h"

#include <QString>

class CRovOption;
class CStrReplacer;
class CTokenModel;
class CTokenPolicy;

namespace personalization {

class CTokenPersParams;

// What the model allows.
struct CardFaceModel {
    bool graphic = false;  // graphic personalization
    bool obverse = false, reverse = false;
    QString modelName, policyName;
};
CardFaceModel CardFaceModelOf(const CTokenModel& model, const QString& policyName);

struct CardFaces {
    card_layout::CXmlConverter obverse, reverse;
    bool hasObverse = false, hasReverse = false;
};

// Renders the faces of the policy's layout for the printer kind; 0, or the
// converter's result of the face that failed.
int RenderCardFaces(const CTokenPolicy& policy, int printerKind, CStrReplacer* tags, CardFaces& faces);
int RenderCardFaces(const QByteArray& obverseLayout, const QByteArray& reverseLayout, CStrReplacer* tags,
                    CardFaces& faces);

// Prints the faces the options ask for on the params' printer. True when
// the run may go on (also when nothing is printed); false when the card
// failed (run status "with errors", the card rejected).
bool PrintCardFace(CTokenPersParams& p, const CardFaceModel& model, CardFaces& faces, const CRovOption& options);

} // namespace personalization
