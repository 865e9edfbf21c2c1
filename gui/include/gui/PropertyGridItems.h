// The program's two custom items of the property grid: a binary value that
// the user replaces by choosing a file, and a picture. CPictItem also holds
// pictures outside the grid (the card-face renderer draws it scaled).
#pragma once

#include "core/DynBuff.h"
#include "gui/PropertyGridModel.h"

#include <QImage>
#include <QString>

#include <optional>

// An item edited by choosing a file, its value cell showing a text.
class CFileCustomItem : public ICustomItem {
public:
    int GetEditMode() override { return kEditDialog; }
    void Draw(QPainter& painter, const QRect& valueCell, bool focused) override;
    virtual QString Text() const = 0;
};

class CBinaryItem : public CFileCustomItem {
public:
    // "brak" without content or path, the path when one was chosen, else "jest".
    QString Text() const override;
    // Asks for a file; the path becomes the answer (empty when cancelled).
    bool OnEdit(QWidget* parent) override;
    bool Clear() override;
    // Valid with content or a chosen file.
    bool IsValid() override;
    // The bytes the value sends: the chosen file's, else the content. Nothing,
    // and the message why, when the chosen file can no longer be read (gone,
    // no regular file, over the bound).
    std::optional<QByteArray> Value(QString* why) const;

    CDynBuff m_content;  // the value as the owner loaded it
    QString m_path;      // the file the user chose
    bool m_fileChosen = false;
};

class CPictItem : public CFileCustomItem {
public:
    // "brak" without a picture, the size text for a picture from memory, else the path.
    QString Text() const override;
    // Asks for a picture file; true when a picture was loaded from it (a
    // file that does not load keeps the picture held before).
    bool OnEdit(QWidget* parent) override;
    bool Clear() override;
    bool IsValid() override { return m_loaded; }

    // A picture from image bytes; false (and the picture held before kept) when they are no image.
    bool LoadPicture(const uint8_t* bytes, int count);
    // The picture file named by the path; false, keeping the picture held before, when it does not load.
    bool LoadPictureFile();
    // Draws the picture fitted into the rectangle keeping its proportions and
    // centred; tells where its top-left corner went.
    void RenderScaled(QPainter& painter, const QRect& target, int* left = nullptr, int* top = nullptr) const;
    // The same with the colour of the picture's top-left pixel transparent;
    // with fill the rectangle is first filled with the window colour.
    void RenderTransparent(QPainter& painter, const QRect& target, bool fillBackground) const;
    // Where a picture of the size goes in the target.
    static QRect Fit(const QSize& picture, const QRect& target);

    QImage m_picture;
    bool m_loaded = false;
    CDynBuff m_content;  // the bytes of the held picture
    QString m_path;      // the file it came from, empty for memory
};
