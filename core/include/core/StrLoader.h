// The common texts, each loaded from the string table on first use and kept.
#pragma once

#include "resources/string_ids.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

class CStrLoader {
public:
    // The process-wide loader.
    static CStrLoader& Instance();

    CStrLoader() = default;
    virtual ~CStrLoader() = default;
    CStrLoader(const CStrLoader&) = delete;
    CStrLoader& operator=(const CStrLoader&) = delete;

    // Each raises the GUI exception when the string table lacks the text.
    const QString& GetYes() { return Get(Yes); }
    const QString& GetNo() { return Get(No); }
    const QString& GetNoneCapital() { return Get(NoneCapital); }
    const QString& GetNone() { return Get(None); }
    const QString& GetFolderCreated() { return Get(FolderCreated); }
    const QString& GetFolderNotCreated() { return Get(FolderNotCreated); }
    const QString& GetModifyAllowed() { return Get(ModifyAllowed); }
    const QString& GetModifyForbidden() { return Get(ModifyForbidden); }

private:
    enum Text { Yes, No, NoneCapital, None, FolderCreated, FolderNotCreated, ModifyAllowed, ModifyForbidden, Count };
    static constexpr std::array<uint32_t, Count> kIds{IDS_YES, IDS_NO, IDS_NONE_CAPITAL, IDS_NONE, IDS_FOLDER_CREATED,
                                                        IDS_FOLDER_NOT_CREATED, IDS_RULE_MODIFY_ALLOWED,
                                                        IDS_RULE_MODIFY_FORBIDDEN};

    const QString& Get(Text which);

    std::mutex m_mutex;
    std::array<QString, Count> m_texts;
};
