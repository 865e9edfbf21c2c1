// What a card run records on the demo server beside the chip's edition: the
// images of the card's printed faces (JPEG images or none, read back as they
// were sent, listed with the card) and the MIFARE part's edition, both
// recorded only by whoever hands out chip tokens.
#include "SessionFixture.h"

#include "personalization/DlgTokenUnique.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "gui/Controls.h"
#include "gui/PictureCtrl.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"

#include <QBuffer>
#include <QImage>
#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

namespace {

// Encodes a plain 64 by 40 picture in memory. The tests send these bytes and compare what comes
// back with the same array, so nothing depends on how the encoder compresses.
QByteArray Jpeg(QColor colour)
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix from which Qt could choose one.
    image.save(&out, "JPEG");
    return bytes;
}

// OpenAs has to run before Add, which takes its session handles from the open document.
class LayoutEdition : public sessiontest::ServerTest {
protected:
    // Writes the profile for the running gateway's port and opens a document with it. The operator
    // goes without a credential of its own (null); another name is looked up among the server's
    // credentials.
    void OpenAs(const char* who)
    {
        // The earlier session is dropped before its profile is rewritten, which lets one test log
        // in as several callers in turn.
        doc.reset();
        sessiontest::WriteProfile("faces", server->gw->Port(), BRIXAPI_LOGIN_FILES,
                                  std::string(who) == "operator" ? nullptr : &server->Cred(who));
        doc = Open("faces");
    }
    // Returns the server's result, 0 for success. An empty array has a non-null data pointer in
    // Qt, so it is turned into null with length 0 to say that this side has no image.
    int Add(int card, const QByteArray& obverse, const QByteArray& reverse, int32_t* id)
    {
        const BrixHandles h = doc->GetHandles();
        return brix_AddTokenLayoutEdition(h.connection, h.userContext, h.sessionContext, card,
                                          obverse.isEmpty() ? nullptr : obverse.constData(), int(obverse.size()),
                                          reverse.isEmpty() ? nullptr : reverse.constData(), int(reverse.size()), id);
    }
    std::unique_ptr<CRovDoc> doc;
};

} // namespace

TEST_F(LayoutEdition, TheServerKeepsTheFacesOfACardAsTheyWereSent)
{
    OpenAs("operator");
    const QByteArray front = Jpeg(Qt::darkRed);
    // Had the encoder written nothing, Add would send no face at all, so the test stops here
    // unless the JPEG start bytes are present.
    ASSERT_TRUE(front.startsWith("\xFF\xD8\xFF"));
    int32_t edition = 0;
    ASSERT_EQ(Add(1, front, {}, &edition), 0);
    EXPECT_GT(edition, 0);

    const BrixHandles h = doc->GetHandles();
    // The lengths start at -1, so the 0 expected for the missing reverse must have been written by
    // the call.
    int32_t card = 0, obverseLength = -1, reverseLength = -1;
    int64_t made = 0;
    CDynBuff obverse, reverse;
    ASSERT_EQ(brix_GetTokenLayoutByID(h.connection, h.userContext, h.sessionContext, edition, &card, &made,
                                      obverse.GetDataRef(), &obverseLength, reverse.GetDataRef(), &reverseLength),
              0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(obverse.GetBytes()), obverseLength), front);
    EXPECT_EQ(reverseLength, 0);

    // Listed with its card, and with no other.
    for (const auto& [token, rows] : {std::pair{1, 2}, std::pair{2, 1}}) {
        // The count takes in a leading row: card 1 gives 2, that row and the new edition, while
        // card 2 gives 1, the leading row alone.
        CDynBuff list;
        int32_t count = 0;
        ASSERT_EQ(brix_TokenUniqueLayoutEditions(h.connection, h.userContext, h.sessionContext, token,
                                                 reinterpret_cast<char16_t**>(list.GetDataRef()), &count),
                  0);
        EXPECT_EQ(count, rows) << token;
        if (rows == 2) {
            // 0x1E ends a row and 0x1F a field, so section 1 is the row after the leading one. The
            // field mark after the number keeps edition 1 from matching 12.
            EXPECT_TRUE(ListTextView(list).toString().section(QChar(0x1E), 1, 1).startsWith(
                QString::number(edition) + QChar(0x1F)));
        }
    }

    // The card's window shows the faces of the edition selected.
    {
        personalization::CDlgTokenUnique dlg(doc.get(), false, 1, 3, nullptr);
        dlg.show();
        auto* layouts = gui::ctrl<CSortedListCtrl>(&dlg, 23520);
        // One row here against a count of 2 above: the leading row is not shown as an edition.
        ASSERT_EQ(layouts->model()->rowCount(), 1);
        layouts->selectionModel()->setCurrentIndex(layouts->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The image was sent as the obverse and the reverse left out, so one picture control is
        // filled and the other stays empty.
        EXPECT_TRUE(gui::ctrl<NewGui_PictureCtrl>(&dlg, 23509)->HasPicture());
        EXPECT_FALSE(gui::ctrl<NewGui_PictureCtrl>(&dlg, 23508)->HasPicture());
    }

    // What is no JPEG image, an unknown card or edition: refused.
    int32_t other = 0;
    EXPECT_EQ(Add(1, "GIF89a....", {}, &other), 41);
    // The bad bytes go in as the reverse this time, so both sides are checked. Two bytes of a JPEG
    // start mark are not enough to pass.
    EXPECT_EQ(Add(1, {}, "\xFF\xD8", &other), 41);
    EXPECT_EQ(Add(999999, front, {}, &other), 41);
    EXPECT_EQ(brix_GetTokenLayoutByID(h.connection, h.userContext, h.sessionContext, edition + 1000, &card, &made,
                                      obverse.GetDataRef(), &obverseLength, reverse.GetDataRef(), &reverseLength),
              41);
}

TEST_F(LayoutEdition, TheMifareEditionKeepsWhatWasWrittenAndIsListedWithTheCard)
{
    OpenAs("operator");
    const BrixHandles h = doc->GetHandles();
    int32_t edition = 0;
    // The length 7 counts the characters of the text without its terminating null.
    ASSERT_EQ(brix_AddTokenMifareEdition(h.connection, h.userContext, h.sessionContext, 1, 1, "!Empty!", 7, &edition),
              0);
    EXPECT_GT(edition, 0);
    CDynBuff list;
    int32_t count = 0;
    ASSERT_EQ(brix_TokenUniqueTokenMifareEditions(h.connection, h.userContext, h.sessionContext, 1,
                                                  reinterpret_cast<char16_t**>(list.GetDataRef()), &count),
              0);
    // As with the printed faces, this is the leading row and the one edition just added.
    EXPECT_EQ(count, 2);
    // Its id names no chip edition; its status is its MIFARE token's, not the chip's.
    CDynBuff certs;
    EXPECT_EQ(brix_GetTokenEditionCerts(h.connection, h.userContext, h.sessionContext, edition,
                                        reinterpret_cast<char16_t**>(certs.GetDataRef()), &count),
              41);
    // The status changes after the edition was recorded. Reading 75 through the edition below
    // therefore shows that it is looked up at the MIFARE token and not kept from the time of
    // recording.
    ASSERT_EQ(brix_ChangeTokenMifareStatus(h.connection, h.userContext, h.sessionContext, 1, 75), 0);
    uint8_t manageable = 0;
    int32_t part = 0, status = 0, dist = -1;
    ASSERT_EQ(brix_TokenEditionStatus(h.connection, h.userContext, h.sessionContext, edition, &manageable, &part,
                                      &status, &dist),
              0);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(status, 75);
    // Nothing written, an unknown MIFARE token or card: refused.
    int32_t other = 0;
    EXPECT_EQ(brix_AddTokenMifareEdition(h.connection, h.userContext, h.sessionContext, 1, 1, nullptr, 0, &other), 41);
    // One id is wrong in each of these two calls and the rest repeats the accepted call, so the
    // refusal can be put down to that id.
    EXPECT_EQ(brix_AddTokenMifareEdition(h.connection, h.userContext, h.sessionContext, 1, 999999, "!Empty!", 7, &other),
              41);
    EXPECT_EQ(brix_AddTokenMifareEdition(h.connection, h.userContext, h.sessionContext, 999999, 1, "!Empty!", 7, &other),
              41);
}

// Only an operator who hands out chip tokens records what a run made.
TEST_F(LayoutEdition, ACallerWithoutTheRightIsRefused)
{
    const QByteArray front = Jpeg(Qt::darkBlue);
    for (const char* who : {"auditor", "caseoper"}) {
        OpenAs(who);
        int32_t edition = 0;
        // The images and ids are ones the operator may record, so 54 comes from the caller's
        // missing right and not from the data, which is refused with 41.
        EXPECT_EQ(Add(1, front, front, &edition), 54) << who;
        const BrixHandles h = doc->GetHandles();
        EXPECT_EQ(brix_AddTokenMifareEdition(h.connection, h.userContext, h.sessionContext, 1, 1, "!Empty!", 7, &edition),
                  54)
            << who;
        // Both calls share this variable, so the 0 shows that neither handed out an id.
        EXPECT_EQ(edition, 0) << who;
    }
}
