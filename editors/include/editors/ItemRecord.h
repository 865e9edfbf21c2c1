// The working copy of an item dialog: Load copies the item in, Store copies
// it back after OK; both refuse a missing item.
#pragma once

namespace editors {

template <class Record>
class CItemRecord {
public:
    bool Load(const Record* item)
    {
        if (!item)
            return false;
        m_data = *item;
        return true;
    }
    bool Store(Record* item) const
    {
        if (!item)
            return false;
        *item = m_data;
        return true;
    }

protected:
    Record m_data;
};

}  // namespace editors
