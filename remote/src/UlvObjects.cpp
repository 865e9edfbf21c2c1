/*
 * Adds an attribute to account m_accountId with one remote call; a non-zero result goes to
 * ThrowAPIException, and the id received in attrId is not kept.
 */
#include "remote/UlvObjects.h"

#include "core/RovException.h"

void CUlvAccountAttr::Create(int attrTypeId, const QString& value)
{
    int attrId = 0;
    const int result = brix_CreateAccountAttr(m_handles.connection, m_handles.userContext, m_handles.sessionContext,
                                              m_accountId, attrTypeId, reinterpret_cast<const char16_t*>(value.utf16()),
                                              &attrId);
    if (result != 0)
        ThrowAPIException("CreateAccountAttr", result);
}
