// Flicker-free painting and facts about the running program.
//
// CMMemDC: drawing goes into an image of the target's rectangle, in the
// target's coordinates, and is copied to the target in one block when the
// memory context ends; what is drawn outside the rectangle is lost. On a
// printer nothing is buffered. The pen, brush and font it selects push what
// they replace onto a stack of 20, restored newest first at the end.
//
// NewGui_Instance: the program's own file, and how many running processes
// have a given file name.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CMMemDC {
public:
    // On a painter: without a rectangle its clip box (the whole device when
    // it clips nothing); fill paints the rectangle in the target's background.
    CMMemDC(QPainter& target, std::optional<QRect> rect = std::nullopt, bool fill = true);
    ~CMMemDC();
    CMMemDC(const CMMemDC&) = delete;
    CMMemDC& operator=(const CMMemDC&) = delete;

    // The painter to draw with.
    QPainter& Painter() { return m_printing ? m_target : m_painter; }
    const QRect& GetRect() const { return m_rect; }
    bool IsPrinting() const { return m_printing; }

    void SelectPen(uint32_t colorRef);
    // 0xFFFFFFFF selects no brush.
    void SelectBrush(uint32_t colorRef);
    // The stock objects 0 to 18 of the system (brushes, pens, fonts); others nothing.
    void SelectStockObject(int index);
    // 1 bold, 0 normal (nothing when the font already is), -1 the object before the last selection.
    void SetBold(int bold);
    int GetStackDepth() const { return static_cast<int>(m_stack.size()); }

private:
    struct Selected {
        QPen pen;
        QBrush brush;
        QFont font;
    };
    void Push();
    void Pop();

    QPainter& m_target;
    QRect m_rect;
    bool m_printing = false;
    QImage m_image;
    QPainter m_painter;
    std::vector<Selected> m_stack;
};

class NewGui_Instance {
public:
    // Results of CountProcesses.
    enum { kOne = 1, kMany = 2, kNone = 3, kBadName = 4, kNotNt = 5, kSystemError = 6 };

    NewGui_Instance();
    const QString& GetModulePath() const { return m_modulePath; }
    // The file name part of the module path, in capitals.
    const QString& GetModuleName() const { return m_moduleName; }

    // Running processes whose program file has the name (case ignored); a
    // process that cannot be looked into counts as "Unknown".
    int CountProcesses(const QString& fileName) const;
    bool IsSingleInstance() const { return CountProcesses(m_moduleName) == kOne; }

    // Windows version questions: a system that is not Windows answers no.
    bool IsVersion51SP1OrLater() const { return false; }
    bool IsServer() const { return false; }
    bool IsTerminalServices() const { return false; }
    // The level of a Windows version (6 for 4.x, 7 to 9 for 5.0 to 5.2, 2 for
    // other 5.x, 10 for 6.x, -1 otherwise); the running system's is -1 here.
    static int VersionLevelOf(int major, int minor);
    static int GetWindowsVersionLevel() { return -1; }

private:
    QString m_modulePath;
    QString m_moduleName;
};
