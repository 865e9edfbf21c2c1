#include "personalization/CardFace.h"

#include "personalization/TokenPersParams.h"

#include "card_devices/EvolisMem.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ReportSink.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/TokenModel.h"
#include "session/TokenPolicy.h"

namespace personalization {

namespace {

QByteArray Bytes(const CDynBuff& b)
{
    return b.GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize()) : QByteArray();
}

// The face's failure: reported, the card rejected, the run with errors.
bool Failed(CTokenPersParams& p, const QString& text)
{
    p.Report(IReportSink::kFailure, text, false, true);
    p.runStatus = kStatusPersonalizedWithErrors;
    p.RejectCardAndClose();
    return false;
}

// The printer's moves in order, stopping at the first that fails.
template <class... Move>
int Moves(Move... moves)
{
    int rc = 0;
    ((rc = rc != 0 ? rc : moves()), ...);
    return rc;
}

// The images of the faces kept with the card on the server; a face the
// model does not print goes as no image. Reported, never failing the card.
void RecordFaces(CTokenPersParams& p, const CardFaceModel& model, const CardFaces& faces)
{
    const QByteArray obverse = model.obverse && faces.hasObverse ? faces.obverse.GetJpegBuffer() : QByteArray();
    const QByteArray reverse = model.reverse && faces.hasReverse ? faces.reverse.GetJpegBuffer() : QByteArray();
    int32_t edition = 0;
    int rc = kNotPossible;
    if (CRovDoc* doc = p.GetDoc()) {
        const BrixHandles h = doc->GetHandles();
        rc = brix_AddTokenLayoutEdition(h.connection, h.userContext, h.sessionContext, p.cardId,
                                        obverse.isEmpty() ? nullptr : obverse.constData(), int(obverse.size()),
                                        reverse.isEmpty() ? nullptr : reverse.constData(), int(reverse.size()),
                                        &edition);
    }
    if (rc == 0)
        p.Report(IReportSink::kSuccess, FormatRes(IDS_PERS_FACE_EDITION_SAVED, edition), false, false);
    else
        p.Report(IReportSink::kFailure, FormatRes(IDS_PERS_FACE_EDITION_FAILED, rc), false, false);
}

} // namespace

CardFaceModel CardFaceModelOf(const CTokenModel& model, const QString& policyName)
{
    CardFaceModel m;
    m.graphic = model.HasGraphicPersonalization();
    m.obverse = model.CanPrintObverse();
    m.reverse = model.CanPrintReverse();
    m.modelName = model.GetName();
    m.policyName = policyName;
    return m;
}

int RenderCardFaces(const QByteArray& obverseLayout, const QByteArray& reverseLayout, CStrReplacer* tags,
                    CardFaces& faces)
{
    struct Face {
        const QByteArray& layout;
        card_layout::CXmlConverter& converter;
        bool& made;
    } all[] = {{obverseLayout, faces.obverse, faces.hasObverse}, {reverseLayout, faces.reverse, faces.hasReverse}};
    for (Face& f : all) {
        f.made = false;
        if (f.layout.isEmpty())
            continue;
        if (const int rc = f.converter.ConvertLayoutData(f.layout.constData(), long(f.layout.size()), {}, tags, true,
                                                         false);
            rc != 0)
            return rc;
        f.made = true;
    }
    return 0;
}

int RenderCardFaces(const CTokenPolicy& policy, int printerKind, CStrReplacer* tags, CardFaces& faces)
{
    const auto layout = policy.FindLayout(printerKind);
    if (!layout)
        return card_layout::CXmlConverter::NoLayout;
    return RenderCardFaces(Bytes(layout->GetFront()), Bytes(layout->GetBack()), tags, faces);
}

bool PrintCardFace(CTokenPersParams& p, const CardFaceModel& model, CardFaces& faces, const CRovOption& o)
{
    if (p.manualFeeding || !model.graphic || !o.GetCardPrint()) {
        if (model.graphic)
            p.Report(IReportSink::kFailure,
                     GetResString(o.GetCardPrint() ? IDS_PERS_FACE_BLOCKED_PRINTER : IDS_PERS_FACE_BLOCKED_ADMIN), false,
                     true);
        return true;
    }
    card_devices::CEvolisMem* printer = p.printerKind == kPrinterEvolis ? p.evolis : nullptr;
    p.Report(IReportSink::kProgress, QString(), false, false);
    p.Report(IReportSink::kSuccess, FormatRes(IDS_PERS_FACE_START, printer ? printer->QueryRcoP() : QString()), false,
             false);
    p.Report(IReportSink::kProgress, FormatRes(IDS_PERS_FACE_MODEL, model.modelName, model.policyName), false, true);

    const bool reverse = model.reverse && o.GetCardPrintRewers() && faces.hasReverse;
    const bool obverse = model.obverse && o.GetCardPrintAwers() && faces.hasObverse;
    if (!reverse && !obverse) {
        RecordFaces(p, model, faces);
        return true;
    }
    // Only the Evolis printer takes ribbon panels.
    if (!printer)
        return Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, card_devices::CardPrinterNotAvailable));
    if (printer->SendSib() != 0)
        return Failed(p, GetResString(IDS_PERS_FACE_BACK_FAILED));
    if (p.CheckAbort())
        return false;

    struct Face {
        bool printed;
        card_layout::CXmlConverter& converter;
        bool colour;
        uint32_t templateText, imageFailed, printing;
    };
    const Face order[] = {{reverse, faces.reverse, o.GetCardRibbonRewers() == 1, IDS_PERS_FACE_REVERSE_TEMPLATE,
                           IDS_PERS_FACE_REVERSE_IMAGE_FAILED, IDS_PERS_FACE_REVERSE_PRINT},
                          {obverse, faces.obverse, o.GetCardRibbonAwers() == 1, IDS_PERS_FACE_OBVERSE_TEMPLATE,
                           IDS_PERS_FACE_OBVERSE_IMAGE_FAILED, IDS_PERS_FACE_OBVERSE_PRINT}};
    for (const Face& f : order) {
        if (!f.printed)
            continue;
        const bool isReverse = &f == &order[0];
        // The reverse is printed with the card turned, then turned back.
        if (isReverse && Moves([&] { return printer->SendSi(); }, [&] { return printer->SendSv(); },
                               [&] { return printer->SendSi(); }) != 0)
            return Failed(p, GetResString(IDS_PERS_FACE_TURN_FAILED));
        if (p.CheckAbort())
            return false;
        p.Report(IReportSink::kProgress, GetResString(f.templateText), true, true);
        if (f.converter.MakeRibbonData(f.colour) != 0)
            return Failed(p, GetResString(f.imageFailed));
        p.Report(IReportSink::kProgress, GetResString(f.printing), false, true);
        const QByteArray& ribbon = f.converter.GetRibbonBuffer();
        if (const int rc = printer->PrintPanels(ribbon.constData(), long(ribbon.size()), f.colour); rc != 0)
            return Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, rc));
        if (p.CheckAbort())
            return false;
        if (isReverse && Moves([&] { return printer->SendSi(); }, [&] { return printer->SendSr(); },
                               [&] { return printer->SendSi(); }) != 0)
            return Failed(p, GetResString(IDS_PERS_FACE_TURN_FAILED));
    }
    RecordFaces(p, model, faces);
    return true;
}

} // namespace personalization
