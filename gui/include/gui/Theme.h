// Themed drawing of the kit's own controls through the application's Qt
// style. A wrapper holds one open theme: a window and the first class of a
// class list ("BUTTON;EDIT") that the style can draw. Parts and states keep
// their numbers (a push button is part 1, states 1 normal, 2 hot, 3 pressed,
// 4 disabled, 5 default); a part the style has no drawing for, or a wrapper
// with no theme open, answers E_FAIL and the caller paints its own plain form.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPainter;
class QRect;

class NewGui_Theme {
public:
    using HRESULT = int32_t;
    static constexpr HRESULT S_OK = 0;
    static constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

    struct Handle {
        QPointer<QWidget> window;
        QString themeClass;  // empty: none
    };

    NewGui_Theme() = default;
    explicit NewGui_Theme(Handle handle) : m_theme(std::move(handle)) {}
    NewGui_Theme(QWidget* window, const QString& classList) { OpenThemeData(window, classList); }
    ~NewGui_Theme() { CloseThemeData(); }
    NewGui_Theme(const NewGui_Theme&) = delete;
    NewGui_Theme& operator=(const NewGui_Theme&) = delete;

    uint32_t GetVersion() const { return 0x10000; }
    QString GetVersionText() const { return QStringLiteral("NewGui_Theme v 1.0"); }

    // Closes the open theme first; true when the window's style draws one of the classes.
    bool OpenThemeData(QWidget* window, const QString& classList);
    void CloseThemeData() { m_theme = {}; }
    void Attach(Handle handle) { m_theme = std::move(handle); }
    Handle Detach() { return std::exchange(m_theme, {}); }
    bool IsNull() const { return m_theme.themeClass.isEmpty() || !m_theme.window; }
    HRESULT GetLastResult() const { return m_lastResult; }

    // The style is part of the application: always there, always themed.
    static bool IsThemeLibraryAvailable() { return true; }
    static void UnloadThemeLibrary() {}
    static bool IsAppThemed();
    static bool IsThemeActive() { return IsAppThemed(); }

    HRESULT DrawThemeBackground(QPainter& painter, int part, int state, const QRect& rect);
    // A system colour by its number (5 window, 8 window text, 15 button face,
    // 13 highlight, 14 highlighted text, 16 shadow, 17 grey text, 22 3-D
    // light) from the window's palette; white without a theme.
    QColor GetThemeSysColor(int index) const;

private:
    Handle m_theme;
    HRESULT m_lastResult = S_OK;
};
