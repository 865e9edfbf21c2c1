// A simulated Fargo printer behind the maker's three components, for tests.
#pragma once

#include <card_devices/Fargo.h>

#include <QString>
#include <QStringList>

namespace fargo_sim {

class FargoSimulator : public card_devices::IFargoComponents,
                       public card_devices::IFargoTextStatus,
                       public card_devices::IFargoCardMove,
                       public card_devices::IFargoThird,
                       public std::enable_shared_from_this<FargoSimulator> {
public:
    long CreateTextStatus(std::shared_ptr<card_devices::IFargoTextStatus>& out) override;
    long CreateCardMove(std::shared_ptr<card_devices::IFargoCardMove>& out) override;
    long CreateThird(std::shared_ptr<card_devices::IFargoThird>& out) override;
    long Status(const QString& printer, int& value) override;
    long Text(const QString& printer, const QString& text) override;
    long Move(const QString& printer, int code, int& result) override;

    QString name = QStringLiteral("Fargo");
    int missing = 0;          // 1, 2 or 3: that component cannot be created
    bool absent = false;      // creation succeeds but hands out nothing
    long failStatus = 0;      // returned by every later call when negative
    bool silent = false;      // moves do not write their result
    int feeder = 10;
    QString position = QStringLiteral("none");  // none, contact, contactless
    QStringList transcript;   // "move 2", "status", "text Koniec"
    int ejected = 0, rejected = 0;
};

} // namespace fargo_sim
