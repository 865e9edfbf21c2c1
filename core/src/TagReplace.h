// One-pass substitution of placeholders, shared by the replacer and the
// template file.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <span>

namespace tag_replace {

struct Pair {
    QStringView tag;
    QStringView value;
};

// A span of the text [start, end) whose place follows the replacements;
// it is dropped when a replacement overlaps it.
struct Tracked {
    qsizetype start = -1;
    qsizetype end = -1;
    bool IsSet() const { return start >= 0; }
};

// Replaces every occurrence of a tag by its value in one pass from left to
// right: inserted values are never searched again. Where several tags start
// at one place, the first of the list wins; empty tags match nothing. The
// filter, when given, turns each value into the text inserted. Returns the
// number of replacements.
qsizetype Replace(QString& text, std::span<const Pair> pairs, Tracked* tracked = nullptr,
                  const std::function<QString(QStringView)>& filter = {});

} // namespace tag_replace
