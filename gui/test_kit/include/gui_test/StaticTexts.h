// The texts a window shows of its own, as opposed to the data it shows: its
// title, labels, buttons, group boxes, tabs, column headers and the items of
// its lists that are not filled from data. An English window holds no Polish
// letter in them.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace gui_test {

inline bool HasPolishLetter(const QString& text)
{
    static const QString kLetters = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    for (const QChar c : text)
        if (kLetters.contains(c))
            return true;
    return false;
}

// "Class objectName: text" of every own text of root and its children that
// holds a Polish letter; data(widget) tells a widget that shows data (its
// texts are not checked).
inline QStringList PolishOwnTexts(QWidget& root, const std::function<bool(QWidget&)>& data = {})
{
    QStringList found;
    auto check = [&](QWidget& w, const QString& text) {
        if (HasPolishLetter(text))
            found << QStringLiteral("%1 %2: %3")
                         .arg(QString::fromLatin1(w.metaObject()->className()), w.objectName(), text);
    };
    check(root, root.windowTitle());
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        if (data && data(*w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            check(*w, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            check(*w, button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            check(*w, group->title());
        else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
            for (int i = 0; i < combo->count(); ++i)
                check(*w, combo->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                check(*w, tabs->tabText(i));
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                check(*w, header->model()->headerData(i, header->orientation()).toString());
    }
    return found;
}

}  // namespace gui_test
