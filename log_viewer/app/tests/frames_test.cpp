// The register window's status bar with pane controls, and the image list
// over the program's bitmaps, under the offscreen platform.
#include "log_viewer_app/AlphaImageList.h"
#include "log_viewer_app/StatusControlBar.h"
#include "log_viewer_core/messages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace sevrin;
using namespace Qt::StringLiterals;

namespace {

struct Bar {
    QWidget window;
    CExtStatusControlBar* bar = new CExtStatusControlBar(&window);
    Bar()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        layout->addWidget(bar);
        bar->SetIndicators({CExtStatusControlBar::kSeparator});
        window.resize(900, 60);
        window.show();
    }
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        CExtStatusControlBar::_STATUSBAR_PANE_ p;
        for (int i = 0; bar->GetPaneRecord(i, p); ++i)
            ids.push_back(p.id);
        return ids;
    }
};

} // namespace

TEST(StatusControlBar, AddedPanesGoLeftOfTheStretchingSeparator)
{
    Bar b;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(b.bar->InsertPane(130 + i, i));
    b.bar->SetPaneText(0, u"Rekordów: 8"_s);
    b.bar->SetPaneWidth(0, 100);
    // Inserting another pane keeps what the others held.
    ASSERT_TRUE(b.bar->InsertPane(138, 3));
    EXPECT_EQ(b.Ids(), (std::vector<uint32_t>{130, 131, 132, 138, 0}));
    CExtStatusControlBar::_STATUSBAR_PANE_ p;
    ASSERT_TRUE(b.bar->GetPaneRecord(0, p));
    EXPECT_EQ(p.text, u"Rekordów: 8"_s);
    EXPECT_EQ(p.width, 100);
    ASSERT_TRUE(b.bar->GetPaneRecord(4, p));
    EXPECT_EQ(p.style, SBPS_NOBORDERS | SBPS_STRETCH);
    // A new pane starts with the string-table text of its id.
    EXPECT_EQ(b.bar->PaneText(138), Text(138));

    b.bar->RepositionControls();
    QCoreApplication::processEvents();
    int left = -1;
    for (uint32_t id : {130u, 131u, 132u, 138u, 0u}) {
        EXPECT_GT(b.bar->PaneRect(id).left(), left) << id;
        left = b.bar->PaneRect(id).left();
    }
    // The separator takes what is left of the bar's width.
    EXPECT_GE(b.bar->PaneRect(0).right(), b.bar->width() - 20);
}

TEST(StatusControlBar, RefusedInsertsAndDeletesLeaveTheBarAsItWas)
{
    Bar b;
    ASSERT_TRUE(b.bar->InsertPane(130, 0));
    struct Case {
        uint32_t id;
        int index;
    };
    for (const Case& c : {Case{130, 0}, Case{0, 1}, Case{131, -1}, Case{131, 3}}) {
        EXPECT_FALSE(b.bar->InsertPane(c.id, c.index)) << c.id << " at " << c.index;
        EXPECT_EQ(b.Ids(), (std::vector<uint32_t>{130, 0}));
    }
    EXPECT_FALSE(b.bar->DeletePane(999));
    EXPECT_TRUE(b.bar->DeletePane(130));
    EXPECT_FALSE(b.bar->DeletePane(0)); // the only pane stays
    EXPECT_EQ(b.Ids(), std::vector<uint32_t>{0});
    CExtStatusControlBar::_STATUSBAR_PANE_ p;
    EXPECT_FALSE(b.bar->GetPaneRecord(1, p));
    EXPECT_FALSE(b.bar->SetPaneRecord(-1, p));
}

TEST(StatusControlBar, ControlsFollowTheirPanes)
{
    Bar b;
    ASSERT_TRUE(b.bar->InsertPane(133, 0));
    ASSERT_TRUE(b.bar->InsertPane(135, 1));
    b.bar->SetPaneWidth(0, 80);
    QPointer<QWidget> progress = new CExtStatusBarProgressCtrl(b.bar);
    QPointer<QWidget> icon = new CExtStaticCtrl(b.bar);
    EXPECT_FALSE(b.bar->AttachPaneControl(progress, 999, true));
    ASSERT_TRUE(b.bar->AttachPaneControl(progress, 133, true));
    ASSERT_TRUE(b.bar->AttachPaneControl(icon, 135, false));
    QCoreApplication::processEvents();
    b.bar->RepositionControls();
    // Inside its pane, one edge in from every side.
    EXPECT_TRUE(b.bar->PaneRect(133).contains(progress->geometry())) << progress->geometry().x();
    EXPECT_TRUE(progress->isVisible());

    // The disabled bit of a pane's style disables its controls.
    CExtStatusControlBar::_STATUSBAR_PANE_ p;
    ASSERT_TRUE(b.bar->GetPaneRecord(1, p));
    p.style |= SBPS_DISABLED;
    ASSERT_TRUE(b.bar->SetPaneRecord(1, p));
    EXPECT_FALSE(icon->isEnabled());
    b.bar->EnablePaneControls(1, true);
    EXPECT_TRUE(icon->isEnabled());

    // Deleting a pane destroys a control marked so and only hides the other.
    ASSERT_TRUE(b.bar->DeletePane(133));
    EXPECT_TRUE(progress.isNull());
    ASSERT_TRUE(b.bar->DeletePane(135));
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon->isVisible());
    delete icon.data();
}

namespace {

QByteArray Bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

TEST(AlphaImageList, CutsBitmapsWithAlphaOrMagentaAsTransparent)
{
    CAlphaImageList list;
    EXPECT_FALSE(list.LoadBitmap(156)); // not created
    EXPECT_TRUE(list.GetImageList(0).empty());
    EXPECT_EQ(list.width(), -1);
    EXPECT_FALSE(list.Create(0, 18, CAlphaImageList::kAlpha, 1));
    EXPECT_EQ(list.width(), -1);

    // The row icons: nine images of 20 x 18, magenta around each picture.
    ASSERT_TRUE(list.Create(20, 18, CAlphaImageList::kAlpha, 9));
    EXPECT_EQ(list.depth(), 32);
    ASSERT_TRUE(list.LoadBitmap(156));
    ASSERT_EQ(list.GetImageList(0).size(), 9u);
    for (const QPixmap& p : list.GetImageList(0)) {
        const QImage image = p.toImage();
        EXPECT_EQ(image.size(), QSize(20, 18));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(10, 13)), 255);
    }
    EXPECT_FALSE(list.LoadBitmap(99999)); // no such bitmap
    EXPECT_EQ(list.GetImageList(0).size(), 9u);

    // A 24-bit bitmap: magenta is transparent in either kind of list.
    QImage plain(8, 4, QImage::Format_RGB888);
    plain.fill(QColor(0, 128, 0));
    plain.setPixel(1, 1, qRgb(255, 0, 255));
    for (int kind : {CAlphaImageList::kAlpha, CAlphaImageList::kSixteenColours}) {
        SCOPED_TRACE(kind);
        CAlphaImageList l;
        ASSERT_TRUE(l.Create(4, 4, kind, 2));
        ASSERT_TRUE(l.AddBitmap(Bmp(plain)));
        ASSERT_EQ(l.GetImageList(0).size(), 2u);
        const QImage first = l.GetImageList(0)[0].toImage();
        EXPECT_EQ(qAlpha(first.pixel(1, 1)), 0);
        EXPECT_EQ(first.pixel(0, 0), qRgb(0, 128, 0));
        EXPECT_FALSE(l.AddBitmap(Bmp(plain.copy(0, 0, 3, 4)))); // narrower than one image
    }

    // A 32-bit bitmap keeps its alpha only where the list keeps alpha.
    CAlphaImageList alpha, sixteen;
    ASSERT_TRUE(alpha.Create(16, 16, CAlphaImageList::kAlpha, 1) && alpha.LoadBitmap(143));
    ASSERT_TRUE(sixteen.Create(16, 16, CAlphaImageList::kSixteenColours, 1) && sixteen.LoadBitmap(143));
    EXPECT_EQ(qAlpha(alpha.GetImageList(0)[0].toImage().pixel(0, 0)), 0);
    EXPECT_EQ(sixteen.GetImageList(0)[0].toImage().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(DecodeBitmap(QByteArray("BM not a bitmap")).isNull());
}
