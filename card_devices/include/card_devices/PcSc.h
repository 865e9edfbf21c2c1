// The directory of the workstation's PC/SC smart-card readers, tied to the
// PKCS#11 slots of a token module by slot description.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct pkcs11_st pkcs11_t;

namespace card_devices {

// The PC/SC calls the directory makes, as the smart-card service offers them.
// Results are the service's codes (0 success).
class IPcScApi {
public:
    using Context = intptr_t;
    using Handle = intptr_t;
    virtual ~IPcScApi() = default;
    virtual long EstablishContext(Context& context) = 0;
    virtual long ReleaseContext(Context context) = 0;
    // Reader names of all groups, in the service's order.
    virtual long ListReaders(Context context, std::vector<std::string>& names) = 0;
    virtual long Connect(Context context, const std::string& reader, unsigned long shareMode,
                         unsigned long protocols, Handle& handle, unsigned long& activeProtocol) = 0;
    virtual long Disconnect(Handle handle) = 0;
    virtual long GetAttrib(Handle handle, unsigned long attribute, std::vector<uint8_t>& value) = 0;
    // Sends the command with the protocol control information of the protocol.
    virtual long Transmit(Handle handle, unsigned long protocol, const std::vector<uint8_t>& command,
                          std::vector<uint8_t>& response) = 0;
};

// pcsc-lite.
std::unique_ptr<IPcScApi> NewPcScLite();

// The slot calls of a PKCS#11 module context (0 success, else the library's code).
class IPkcs11Slots {
public:
    virtual ~IPkcs11Slots() = default;
    virtual int GetSlotCount(int& count) = 0;
    virtual int GetSlot(int& slot) = 0;
    virtual int SetSlot(int slot) = 0;
    // Description of the slot at a position of the module's slot list.
    virtual int GetSlotInfoByPos(int position, std::string& text) = 0;
    // Texts of the token in the selected slot; 0 means a token is present.
    virtual int GetTokenInfo(std::string& text) = 0;
    virtual int GetTokenManufacturer(std::string& text) = 0;
    virtual int GetTokenSerial(std::string& text) = 0;
};

// The slot calls of a crypto-library module context (not owned).
std::unique_ptr<IPkcs11Slots> NewKypSlots(pkcs11_t* module);

// Card kinds told by the answer to reset.
enum CardKind { CardKindOther = 1, CardKindMifare4K = 2 };

class CPcScReader {
public:
    CPcScReader() = default;
    CPcScReader(const QString& vendor, const QString& name, const QString& ifdType, const QString& ifdSerial,
                const QString& deviceName);
    virtual ~CPcScReader() = default;
    // Copies identity, slot matches and token texts; the copy starts without
    // card identifier, card kind 0 and in equality mode.
    CPcScReader(const CPcScReader& other);
    CPcScReader& operator=(const CPcScReader& other);

    const QString& GetReaderName() const { return m_name; }
    const QString& GetVendorName() const { return m_vendor; }
    const QString& GetVendorType() const { return m_ifdType; }
    const QString& GetSerialNumber() const { return m_ifdSerial; }
    const QString& GetDeviceName() const { return m_deviceName; }
    const QString& GetTokenInfo() const { return m_tokenInfo; }
    const QString& GetTokenManufacturer() const { return m_tokenManufacturer; }
    const QString& GetTokenSerial() const { return m_tokenSerial; }
    const QString& GetCardUid() const { return m_cardUid; }
    int GetCardKind() const { return m_cardKind; }
    int GetFirstSlot() const { return m_firstSlot; }
    int GetSlotCount() const { return int(m_slots.size()); }
    int GetTokenSlotCount() const { return int(m_tokenSlots.size()); }
    const std::vector<uint16_t>& GetTokenSlots() const { return m_tokenSlots; }
    const std::vector<uint16_t>& GetSlots() const { return m_slots; }

    // Non-zero: a description matches when it contains the reader name and
    // is not equal to it; zero: when it equals the name.
    CPcScReader& SetVirtualReaders(int flag)
    {
        m_virtualReaders = flag;
        return *this;
    }
    int MatchSlots(const std::vector<QString>& descriptions);
    void ClearSlots();
    bool GetSerialForSlot(int slot, QString& serial) const;
    bool GetNameForSlot(int slot, QString& name) const;
    bool GetFirstSlotForSlot(int slot, int& first) const;
    int ReadTokenInfo(IPkcs11Slots* module);
    // The token slots relative to the first slot as list texts, each with
    // its position in the token slot list; false when there is none.
    bool FillSlotList(std::vector<std::pair<QString, int>>& items, int& count) const;
    bool HasRelativeSlot(int relative) const;
    // Reads the contactless card's identifier with Get Data; true when read.
    bool ReadCardUid(IPcScApi& api);

private:
    bool OwnsSlot(int slot) const;

    QString m_name, m_vendor, m_ifdType, m_ifdSerial, m_deviceName;
    std::vector<uint16_t> m_slots, m_tokenSlots;
    int m_firstSlot = -1;
    QString m_tokenInfo, m_tokenManufacturer, m_tokenSerial;
    QString m_cardUid;
    int m_cardKind = 0;
    int m_virtualReaders = 0;
};

class CPcSc {
public:
    explicit CPcSc(std::shared_ptr<IPcScApi> api);
    virtual ~CPcSc() = default;

    // Replaces the readers with those the service lists; false when the
    // service cannot be reached or lists no reader (GetLastError tells which).
    bool EnumReaders();
    long GetLastError() const { return m_lastError; }
    int MatchPkcs11Slots(IPkcs11Slots* module, CPcScReader* reader);
    void ClearSlotMatches();
    QString GetReaderSerialBySlot(int slot) const;
    QString GetReaderNameBySlot(int slot) const;
    int GetFirstSlotBySlot(int slot) const;
    // Reader names in position order with their positions; *selected the
    // index of the one named (-1 when none).
    bool FillReaderCombo(std::vector<std::pair<QString, int>>& items, const QString* name, int& selected) const;
    std::unique_ptr<CPcScReader> GetReaderByIndex(int position) const;
    std::unique_ptr<CPcScReader> FindReaderByName(const QString& name) const;
    int GetReaderCount() const { return int(m_readers.size()); }
    IPcScApi& Api() { return *m_api; }

private:
    std::shared_ptr<IPcScApi> m_api;
    std::map<int, CPcScReader> m_readers;
    std::vector<QString> m_descriptions;
    int m_slotCount = -1;
    long m_lastError = 0;
};

} // namespace card_devices
