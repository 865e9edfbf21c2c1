#include "gui/SmallControls.h"

#include "gui/Controls.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(BinHexCtl, TextEqualsXxd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("attr.bin");
    QByteArray bytes;
    for (int i = 0; i < 700; ++i)
        bytes.append(static_cast<char>((i * 37) & 0xFF));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QProcess xxd;
    xxd.start("xxd", {"-p", path});
    ASSERT_TRUE(xxd.waitForFinished());
    ASSERT_EQ(xxd.exitCode(), 0);
    const QString expected = QString::fromLatin1(xxd.readAllStandardOutput()).remove('\n');

    NewGui_BinHexCtl view;
    EXPECT_FALSE(view.HasData());
    ASSERT_TRUE(view.LoadFile(path));
    EXPECT_TRUE(view.HasData());
    EXPECT_EQ(view.toPlainText().toLower(), expected);

    // An unreadable file changes nothing.
    EXPECT_FALSE(view.LoadFile(dir.filePath("missing.bin")));
    EXPECT_EQ(view.toPlainText().toLower(), expected);
    view.Clear();
    EXPECT_FALSE(view.HasData());
}

TEST(FilenameEdit, ShowsThePathShortenedInTheMiddle)
{
    QWidget dialog;
    auto* edit = new NewGui_FilenameEdit(&dialog);
    gui::SetCtrlId(edit, 1200);
    edit->setGeometry(10, 10, 160, 24);
    dialog.show();
    const QString path = "/home/operator/dokumenty/szablony/wnioski/2026/grudzień/wniosek_o_certyfikat.rtf";
    QString value = path;
    DDX_FilenameControl(false, &dialog, 1200, value);
    const QString shown = edit->text();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith("/home"));
    EXPECT_TRUE(shown.endsWith(".rtf"));
    value.clear();
    DDX_FilenameControl(true, &dialog, 1200, value);
    EXPECT_EQ(value, path);

    edit->SetNameOnly(true);
    DDX_FilenameControl(true, &dialog, 1200, value);
    EXPECT_EQ(value, "wniosek_o_certyfikat.rtf");
    edit->SetNameOnly(false);

    // Typed text wins over the stored path.
    edit->clear();
    QTest::keyClicks(edit, "C:\\temp\\a.txt");
    DDX_FilenameControl(true, &dialog, 1200, value);
    EXPECT_EQ(value, "C:\\temp\\a.txt");
    edit->SetNameOnly(true);
    DDX_FilenameControl(true, &dialog, 1200, value);
    EXPECT_EQ(value, "a.txt");

    value.clear();
    DDX_FilenameControl(false, &dialog, 1200, value);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->GetPathName(), "");
}

TEST(ImgButton, ImagePlacement)
{
    const QRect r(10, 20, 100, 30);
    const QSize image(16, 16);
    struct Case {
        Qt::Alignment align;
        int text;
        bool pressed;
        QPoint expected;
    };
    const Case cases[] = {
        {Qt::AlignLeft | Qt::AlignVCenter, 0, false, {15, 27}},
        {Qt::AlignLeft | Qt::AlignVCenter, 0, true, {17, 29}},
        {Qt::AlignRight | Qt::AlignTop, 40, false, {10 + 100 - 16 - 45 - 5, 20}},
        {Qt::AlignCenter, 40, false, {10 + (100 - 16 - 45) / 2, 27}},
        {Qt::AlignHCenter | Qt::AlignBottom, 0, false, {10 + 42, 20 + 30 - 16}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewGui_ImgButton::ImagePosition(r, image, c.text, c.align, c.pressed), c.expected);
}

TEST(ImgButton, KeyColourShowsTheButtonBehind)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));                     // the key colour
    image.setPixelColor(8, 8, QColor(0, 0, 255));
    NewGui_ImgButton button;
    button.SetImage(image);
    button.SetFrameless(true);
    button.SetImageAlignment(Qt::AlignLeft | Qt::AlignTop);
    button.resize(40, 20);
    QImage shot = button.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5 + 8, 8), QColor(0, 0, 255));
    EXPECT_NE(shot.pixelColor(5 + 2, 2), QColor(255, 0, 255));
    button.SetTransparentImage(false);
    shot = button.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5 + 2, 2), QColor(255, 0, 255));
    EXPECT_FALSE(button.SetBitmap("/nonexistent/x.bmp"));
    EXPECT_EQ(button.Image().size(), QSize(16, 16));
}

TEST(GradientCtrl, RunsFromButtonFaceToADarkerShade)
{
    NewGui_GradientCtrl gradient;
    gradient.resize(200, 10);
    EXPECT_NEAR(gradient.EndColour().lightnessF(), gradient.StartColour().lightnessF() * 0.8, 0.01);
    const QImage shot = gradient.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 5), gradient.StartColour());
    EXPECT_NEAR(shot.pixelColor(199, 5).lightness(), gradient.EndColour().lightness(), 3);
}

}  // namespace
