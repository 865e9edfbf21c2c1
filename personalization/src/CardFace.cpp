/*
 * Renders the obverse and reverse of a card from its layouts, prints them on the printer in use
 * and stores their images with the server. RenderCardFaces fills a CardFaces with two converters
 * and two flags telling which faces were made, so it has to run before PrintCardFace.
 * PrintCardFace combines those flags with the model and the options, then hands the choice to the
 * Evolis, Fargo or Matica function. A failed step goes through Failed, which rejects the card,
 * while an abort returns false without that report. The images are recorded once printing has gone
 * through.
 */
#include "personalization/CardFace.h"

#include "CardPrinterGuard.h"
#include "ServerData.h"
#include "personalization/TokenPersParams.h"

#include "card_devices/EvolisMem.h"
#include "card_devices/Fargo.h"
#include "card_devices/Matica.h"
#include "card_devices/SystemPrinters.h"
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

#include <QPainter>

#include <functional>

namespace personalization {

namespace {

// The face's failure: reported, the card rejected, the run with errors.
bool Failed(CTokenPersParams& p, const QString& text)
{
    p.Report(IReportSink::kFailure, text, false, true);
    p.runStatus = kStatusPersonalizedWithErrors;
    p.RejectCardAndClose();
    // The constant false lets a caller report and leave in one expression, as in "return
    // Failed(...)" or "job.End() || Failed(...)".
    return false;
}

// The printer's moves in order, stopping at the first that fails.
template <class... Move>
int Moves(Move... moves)
{
    // The comma fold runs the moves from left to right, and a nonzero rc keeps the later ones from
    // being called. With results 0, 5, 0 the second move gives 5, the third is not made and 5 is
    // returned.
    int rc = 0;
    ((rc = rc != 0 ? rc : moves()), ...);
    return rc;
}

// The images of the faces kept with the card on the server; a face the
// model does not print goes as no image. Reported, never failing the card.
void RecordFaces(CTokenPersParams& p, const CardFaceModel& model, const CardFaces& faces)
{
    // The print options play no part here: a face that was rendered but switched off for printing
    // is still stored. The byte arrays are held in locals so that the pointers passed below stay
    // valid during the call.
    const QByteArray obverse = model.obverse && faces.hasObverse ? faces.obverse.GetJpegBuffer() : QByteArray();
    const QByteArray reverse = model.reverse && faces.hasReverse ? faces.reverse.GetJpegBuffer() : QByteArray();
    int32_t edition = 0;
    // Without a document the server is not called, and this starting value leads to the failure
    // report.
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

// Copies the few values PrintCardFace needs, so the printing code does not depend on the token
// model itself.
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

// Converts the obverse first and returns the first nonzero converter code at once, so a failing
// obverse leaves the reverse unconverted. The tags fill in the placeholders of both layouts.
int RenderCardFaces(const QByteArray& obverseLayout, const QByteArray& reverseLayout, CStrReplacer* tags,
                    CardFaces& faces)
{
    // The members are references, so the loop writes straight into the caller's converters and
    // flags.
    struct Face {
        const QByteArray& layout;
        card_layout::CXmlConverter& converter;
        bool& made;
    } all[] = {{obverseLayout, faces.obverse, faces.hasObverse}, {reverseLayout, faces.reverse, faces.hasReverse}};
    for (Face& f : all) {
        f.made = false;
        // An empty layout is no error: the face stays unmade and the next one is tried. With both
        // layouts empty the result is 0 and both flags are false.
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

// Picks the policy's layout for this printer kind, its front becoming the obverse and its back the
// reverse. When there is none, NoLayout is returned and the faces are left as they were.
int RenderCardFaces(const CTokenPolicy& policy, int printerKind, CStrReplacer* tags, CardFaces& faces)
{
    const auto layout = policy.FindLayout(printerKind);
    if (!layout)
        return card_layout::CXmlConverter::NoLayout;
    return RenderCardFaces(Bytes(layout->GetFront()), Bytes(layout->GetBack()), tags, faces);
}

namespace {

// The final choice of faces. PrintCardFace has already weighed model, options and rendering, so
// the printer functions test nothing more than these flags.
struct FacesToPrint {
    bool obverse = false, reverse = false;
};

// Panel by panel: the reverse with the card turned, then the obverse.
bool PrintOnEvolis(CTokenPersParams& p, card_devices::CEvolisMem& printer, CardFaces& faces, FacesToPrint print,
                   const CRovOption& o)
{
    if (printer.SendSib() != 0)
        return Failed(p, GetResString(IDS_PERS_FACE_BACK_FAILED));
    // An abort returns false without Failed; the caller tells it from a printing failure by asking
    // p.Aborted().
    if (p.CheckAbort())
        return false;

    struct Face {
        bool printed;
        card_layout::CXmlConverter& converter;
        bool colour;
        uint32_t templateText, imageFailed, printing;
    };
    // The reverse has to stay first in this table, because the loop recognises it by its address
    // and turns the card for that entry alone. A ribbon option of 1 means colour for that side;
    // other values print without it.
    const Face order[] = {{print.reverse, faces.reverse, o.GetCardRibbonRewers() == 1, IDS_PERS_FACE_REVERSE_TEMPLATE,
                           IDS_PERS_FACE_REVERSE_IMAGE_FAILED, IDS_PERS_FACE_REVERSE_PRINT},
                          {print.obverse, faces.obverse, o.GetCardRibbonAwers() == 1, IDS_PERS_FACE_OBVERSE_TEMPLATE,
                           IDS_PERS_FACE_OBVERSE_IMAGE_FAILED, IDS_PERS_FACE_OBVERSE_PRINT}};
    for (const Face& f : order) {
        if (!f.printed)
            continue;
        const bool isReverse = &f == &order[0];
        // The reverse is printed with the card turned, then turned back.
        if (isReverse && Moves([&] { return printer.SendSi(); }, [&] { return printer.SendSv(); },
                               [&] { return printer.SendSi(); }) != 0)
            return Failed(p, GetResString(IDS_PERS_FACE_TURN_FAILED));
        if (p.CheckAbort())
            return false;
        p.Report(IReportSink::kProgress, GetResString(f.templateText), true, true);
        // The ribbon data must be made before the buffer is fetched, and with the same colour flag
        // that PrintPanels gets, so that the data and the panels agree.
        if (f.converter.MakeRibbonData(f.colour) != 0)
            return Failed(p, GetResString(f.imageFailed));
        p.Report(IReportSink::kProgress, GetResString(f.printing), false, true);
        const QByteArray& ribbon = f.converter.GetRibbonBuffer();
        if (const int rc = printer.PrintPanels(ribbon.constData(), long(ribbon.size()), f.colour); rc != 0)
            return Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, rc));
        if (p.CheckAbort())
            return false;
        // The card is turned back even when no obverse follows, so it leaves the loop the same way
        // up in both cases.
        if (isReverse && Moves([&] { return printer.SendSi(); }, [&] { return printer.SendSr(); },
                               [&] { return printer.SendSi(); }) != 0)
            return Failed(p, GetResString(IDS_PERS_FACE_TURN_FAILED));
    }
    return true;
}

// A job of the system printer named in the options; null, reported and the
// card failed, when there is none.
std::unique_ptr<card_devices::ICardPrintJob> StartJob(CTokenPersParams& p, const CRovOption& o, const QString& document)
{
    // A missing printer service and a job that could not be started end alike, with a null job and
    // the card already failed. The caller just returns false.
    auto job = p.printers ? p.printers->StartJob(o.GetCardPrinterName(), document) : nullptr;
    if (!job)
        Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, int(card_devices::CardPrinterNoPrinter)));
    return job;
}

// The face's page of the job; false, reported and the card failed, when it
// cannot be printed.
bool PrintPage(CTokenPersParams& p, card_devices::ICardPrintJob& job, const std::function<bool(QPainter&)>& draw,
               uint32_t notPrinted)
{
    // The draw function runs only if a page was opened. When either step fails the whole job is
    // aborted, including a page drawn earlier.
    QPainter* painter = job.StartPage();
    if (painter && draw(*painter))
        return true;
    job.Abort();
    return Failed(p, GetResString(notPrinted));
}

bool EndJob(CTokenPersParams& p, card_devices::ICardPrintJob& job)
{
    return job.End() || Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, int(card_devices::CardPrinterRefused)));
}

// Two pages, the obverse then the reverse, each the card bitmap as rendered.
bool PrintOnFargo(CTokenPersParams& p, CardFaces& faces, FacesToPrint print, const CRovOption& o)
{
    if (p.CheckAbort())
        return false;
    const auto job = StartJob(p, o, QStringLiteral("Tarnel card"));
    if (!job)
        return false;
    const struct {
        bool printed;
        const card_layout::CXmlConverter& converter;
        uint32_t notPrinted;
    } pages[] = {{print.obverse, faces.obverse, IDS_PERS_FACE_OBVERSE_NOT_PRINTED},
                 {print.reverse, faces.reverse, IDS_PERS_FACE_REVERSE_NOT_PRINTED}};
    // Both pages are started even if one face is not wanted; that page is left blank and counts as
    // drawn. With the reverse alone, page 1 is empty and page 2 carries the bitmap, so the reverse
    // still lands on the second side.
    for (const auto& page : pages)
        if (!PrintPage(p, *job,
                       [&](QPainter& painter) { return !page.printed || page.converter.DrawBitmap(painter); },
                       page.notPrinted))
            return false;
    return EndJob(p, *job);
}

// The card back to the print position, a page per face drawn from the
// filled-in layout, then the printer given its time; it has to end ready.
bool PrintOnMatica(CTokenPersParams& p, card_devices::CMatica& printer, CardFaces& faces, FacesToPrint print,
                   const CRovOption& o)
{
    if (p.CheckAbort())
        return false;
    // The guard turns a ComError of the printer component into a return code, so it takes the same
    // failure path as a refused move.
    if (Guarded([&] { return printer.ToPrintPosition(); }) != 0)
        return Failed(p, GetResString(IDS_PERS_FACE_TO_PRINTER_FAILED));
    const auto job = StartJob(p, o, QStringLiteral("tarnel request batch"));
    if (!job)
        return false;
    const struct {
        bool printed;
        const card_layout::CXmlConverter& converter;
        uint32_t printing, notPrinted;
    } pages[] = {{print.obverse, faces.obverse, IDS_PERS_FACE_OBVERSE_PRINT, IDS_PERS_FACE_OBVERSE_NOT_PRINTED},
                 {print.reverse, faces.reverse, IDS_PERS_FACE_REVERSE_PRINT, IDS_PERS_FACE_REVERSE_NOT_PRINTED}};
    // Unlike the Fargo job, a face that is not printed gets no page here.
    for (const auto& page : pages) {
        if (!page.printed)
            continue;
        if (!PrintPage(p, *job,
                       [&](QPainter& painter) {
                           // Reported from inside the drawing, so the line appears after the page
                           // has been opened.
                           p.Report(IReportSink::kSuccess, GetResString(page.printing), false, true);
                           return page.converter.DrawLayout(painter, false);
                       },
                       page.notPrinted))
            return false;
    }
    if (!EndJob(p, *job))
        return false;
    const auto state = [] { return Guarded([] { return card_devices::CMatica::QueryPrinterState(); }); };
    int now = state();
    const struct {
        uint32_t text;
        int seconds;
    } waits[] = {{IDS_PERS_FACE_WAIT_START, 30}, {IDS_PERS_FACE_WAIT_30, 30}, {IDS_PERS_FACE_WAIT_15, 15}};
    // The waits add up to 30 + 30 + 15 = 75 seconds. Each reading replaces the one before, so the
    // state after the last wait decides.
    for (const auto& w : waits) {
        p.Report(IReportSink::kSuccess, GetResString(w.text), false, true);
        // The printer service is known to exist here, since StartJob would have given no job
        // without it.
        p.printers->Wait(w.seconds);
        now = state();
    }
    // Busy, paused or in error after the waits: the card is not known printed.
    return now == 0 || Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, int(card_devices::CardPrinterRefused)));
}

} // namespace

// True lets the run go on, also when there was nothing to print. False means the run must stop for
// this card.
bool PrintCardFace(CTokenPersParams& p, const CardFaceModel& model, CardFaces& faces, const CRovOption& o)
{
    // These cases leave the card good but store no edition. The text depends on the option: if
    // printing is switched on, manual feeding must be the cause; if it is off, the administrator's
    // text is shown even for a manually fed card.
    if (p.manualFeeding || !model.graphic || !o.GetCardPrint()) {
        if (model.graphic)
            p.Report(IReportSink::kFailure,
                     GetResString(o.GetCardPrint() ? IDS_PERS_FACE_BLOCKED_PRINTER : IDS_PERS_FACE_BLOCKED_ADMIN), false,
                     true);
        return true;
    }
    // A printer pointer counts only when it matches the run's printer kind, so at most one of the
    // three is set.
    card_devices::CEvolisMem* evolis = p.printerKind == kPrinterEvolis ? p.evolis : nullptr;
    card_devices::CFargo* fargo = p.printerKind == kPrinterFargo ? p.fargo : nullptr;
    card_devices::CMatica* matica = p.printerKind == kPrinterMatica ? p.matica : nullptr;
    const QString printed = evolis ? evolis->QueryRcoP()
                            : fargo ? fargo->GetCardsPrinted()
                            : matica ? matica->GetCardsPrinted()
                                     : QString();
    p.Report(IReportSink::kProgress, QString(), false, false);
    p.Report(IReportSink::kSuccess, FormatRes(IDS_PERS_FACE_START, printed), false, false);
    p.Report(IReportSink::kProgress, FormatRes(IDS_PERS_FACE_MODEL, model.modelName, model.policyName), false, true);

    FacesToPrint print;
    print.reverse = model.reverse && o.GetCardPrintRewers() && faces.hasReverse;
    print.obverse = model.obverse && o.GetCardPrintAwers() && faces.hasObverse;
    // Stays true when no face is selected. The printer is then left alone, and the rendered images
    // are still recorded below.
    bool done = true;
    if (print.reverse || print.obverse) {
        if (evolis)
            done = PrintOnEvolis(p, *evolis, faces, print, o);
        else if (fargo)
            done = PrintOnFargo(p, faces, print, o);
        else if (matica)
            done = PrintOnMatica(p, *matica, faces, print, o);
        else
            return Failed(p, FormatRes(IDS_PERS_FACE_PRINT_FAILED, int(card_devices::CardPrinterNotAvailable)));
    }
    if (done)
        RecordFaces(p, model, faces);
    return done;
}

} // namespace personalization
