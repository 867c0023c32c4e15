#ifndef SOLVENAR_QT_OPTIONSMODEL_H
#define SOLVENAR_QT_OPTIONSMODEL_H

// The user's graphical options: a list model of thirteen rows over the settings store (QSettings
// of the organisation and application the entry point names), edited row by row by the options
// dialog, with cached copies of the options views read often. Options of the running node go both
// ways: at start-up stored values become defaults of -upnp, -proxy, -socks, -detachdb and -lang
// (the command line and the configuration file win), and an edit is applied to the running node at
// once where it can take it. Every write reaches the store by the end of the call that makes it.
// All calls come on the GUI thread.

#include <QAbstractListModel>
#include <QString>

class OptionsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit OptionsModel(QObject* parent = nullptr);

    enum OptionID {
        StartAtStartup,    // bool: the start-at-login entry exists
        MinimizeToTray,    // bool
        MapPortUPnP,       // bool
        MinimizeOnClose,   // bool
        ProxyUse,          // bool
        ProxyIP,           // QString
        ProxyPort,         // int
        ProxySocksVersion, // int
        Fee,               // qint64 base units per started 1000 bytes
        DisplayUnit,       // int, a TalvernUnits::Unit
        DisplayAddresses,  // bool
        DetachDatabases,   // bool
        Language,          // QString
        OptionIDRowCount,
    };

    // (Re)loads the cached values and the fee from the store and soft-sets the node's options.
    void Init();

    // Moves the options found as "setting" records of the wallet file into the store and erases
    // them there, once per store: false when the store says the migration has run.
    bool migrateWalletSettings();
    // Hands the stored proxy to the network layer: false when proxy use is off or the address is
    // not usable.
    bool applyProxySettings();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Edit role only; an invalid value for any other role or row.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Edit role: stores and applies the row and returns its success. Any other role stores
    // nothing and returns true. dataChanged is emitted for the index either way.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    qint64 getTransactionFee() const;
    bool getMinimizeToTray() const { return fMinimizeToTray; }
    bool getMinimizeOnClose() const { return fMinimizeOnClose; }
    int getDisplayUnit() const { return nDisplayUnit; }
    bool getDisplayAddresses() const { return bDisplayAddresses; }
    QString getLanguage() const { return language; }

signals:
    void displayUnitChanged(int unit);

private:
    int nDisplayUnit = 0;
    bool bDisplayAddresses = false;
    bool fMinimizeToTray = false;
    bool fMinimizeOnClose = false;
    QString language;
};

#endif // SOLVENAR_QT_OPTIONSMODEL_H
