/*
 * Checks which payment URIs are accepted and what a successful parse writes to the recipient.
 * Addresses are built at run time from a version byte and filler bytes, so a test can spoil one
 * property at a time: version, length or check bytes. Accepted and refused URIs go through tables
 * of cases, and a refused URI must leave the recipient as it was. The network flag is shared by
 * the whole process: the first two tests need it off, and the last one turns it on and back off.
 */
#include "qt/paymenturi.h"

#include "script/base58.h"
#include "util/network.h"

#include <QUrl>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The checked Base58 text of a version byte and 20 bytes of the given value.
QString AddressText(unsigned char nVersion, unsigned char nFill = 0x5a, size_t nLength = 20)
{
    CBase58Payload payload;
    // The length is free so that 19 or 21 bytes give a text whose check bytes match and whose only
    // flaw is its size.
    payload.SetData(nVersion, std::vector<unsigned char>(nLength, nFill));
    return QString::fromStdString(payload.ToString());
}

// The same text with its last character changed, so that the check bytes no longer match.
QString WithBadCheck(QString text)
{
    // Both replacement characters are Base58 digits, so the text is refused for its check bytes
    // and not for a foreign character. The text must not be empty.
    text[text.size() - 1] =
        text.at(text.size() - 1) == QLatin1Char('2') ? QLatin1Char('3') : QLatin1Char('2');
    return text;
}

struct UriCase
{
    QString uri;
    bool fOk;
    // The label and amount are compared only when fOk is true; refused cases just fill them with
    // "" and 0.
    QString label;
    qint64 amount;
};

void CheckCases(const QString& address, const std::vector<UriCase>& cases)
{
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        SendCoinsRecipient out;
        // No case expects these marker values, so a field that success forgets to set shows up, as
        // does one that a refusal has already written.
        out.address = QStringLiteral("untouched");
        out.label = QStringLiteral("untouched");
        out.amount = -42;
        // A wrong verdict ends the whole table here, because the checks below depend on it.
        ASSERT_EQ(GUIUtil::parsePaymentURI(c.uri, &out), c.fOk);
        if (c.fOk) {
            EXPECT_EQ(out.address, address);
            EXPECT_EQ(out.label, c.label);
            EXPECT_EQ(out.amount, c.amount);
        } else {
            EXPECT_EQ(out.address, "untouched");
            EXPECT_EQ(out.label, "untouched");
            EXPECT_EQ(out.amount, -42);
        }
        // Without a recipient the call only validates.
        EXPECT_EQ(GUIUtil::parsePaymentURI(c.uri, nullptr), c.fOk);
    }
}

} // namespace

TEST(PaymentUriTest, FormsAndQueryItems)
{
    const QString a = AddressText(CBase58Address::PUBKEY_ADDRESS);
    const QString s = "solvenar:" + a;
    // Amounts count hundred-millionths, so 1.5 becomes 150000000 and a ninth decimal is refused.
    // With a repeated key the last value wins. 10000000000 is refused although its 10^18 units
    // would still fit a qint64. In the last case a good label precedes a bad amount, and the label
    // must not be written either.
    CheckCases(a, {
                      {s, true, "", 0},
                      {"solvenar://" + a, true, "", 0},
                      {s + "?amount=1.5&label=Shop", true, "Shop", 150000000},
                      {"solvenar://" + a + "?amount=1.5&label=Shop", true, "Shop", 150000000},
                      {s + "?amount=0.00000001", true, "", 1},
                      {s + "?amount=", true, "", 0},
                      {s + "?amount=1&amount=2", true, "", 200000000},
                      {s + "?label=One&label=Two", true, "Two", 0},
                      {s + "?label=Caf%C3%A9%20%26%20Bar", true, QString::fromUtf8("Caf\xc3\xa9 & Bar"), 0},
                      {s + "?message=Hello", true, "", 0},
                      {s + "?req-label=Shop&req-amount=2", true, "Shop", 200000000},
                      // Keys compare exactly.
                      {s + "?Amount=5&LABEL=x", true, "", 0},
                      // A pre-fill only: the send page checks the range, so these stay recognisable.
                      {s + "?amount=-1", true, "", -100000000},
                      {s + "?amount=5000000000", true, "", 500000000000000000},
                      {s + "?req-message=Hello", false, "", 0},
                      {s + "?label=Shop&req-message=Hello", false, "", 0},
                      {s + "?req-Amount=1", false, "", 0},
                      {s + "?amount=1.123456789", false, "", 0},
                      {s + "?amount=1.2.3", false, "", 0},
                      {s + "?amount=abc", false, "", 0},
                      {s + "?amount=1,5", false, "", 0},
                      {s + "?amount=10000000000", false, "", 0},
                      {s + "?label=Shop&amount=x", false, "", 0},
                  });
}

TEST(PaymentUriTest, SchemeAndAddressAreChecked)
{
    const QString a = AddressText(CBase58Address::PUBKEY_ADDRESS);
    struct Case
    {
        QString uri;
        bool fOk;
    };
    const Case cases[] = {
        {"solvenar:" + AddressText(CBase58Address::SCRIPT_ADDRESS), true},
        {"solvenar:" + AddressText(CBase58Address::PUBKEY_ADDRESS_TEST), false},
        {"solvenar:" + AddressText(CBase58Address::SCRIPT_ADDRESS_TEST), false},
        {"solvenar:" + AddressText(0), false},
        {"solvenar:" + AddressText(CBase58Address::PUBKEY_ADDRESS, 0x5a, 19), false},
        {"solvenar:" + AddressText(CBase58Address::PUBKEY_ADDRESS, 0x5a, 21), false},
        {"solvenar:" + WithBadCheck(a), false},
        {"solvenar:", false},
        {"solvenar:?amount=1", false},
        {"othercoin:" + a, false},
        {"SOLVENAR:" + a, false},
        {"Solvenar://" + a, false},
        {"solvenar:/" + a, false},
        {a, false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        EXPECT_EQ(GUIUtil::parsePaymentURI(c.uri, nullptr), c.fOk);
    }
    // The parser proper, over a URL already read.
    EXPECT_TRUE(GUIUtil::parsePaymentURI(QUrl("solvenar:" + a), nullptr));
    // QUrl lowercases the scheme, so the upper-case spellings above can be refused only through
    // the text overload.
    EXPECT_FALSE(GUIUtil::parsePaymentURI(QUrl("other:" + a), nullptr));
}

TEST(PaymentUriTest, TestNetworkTakesOnlyItsOwnAddresses)
{
    // From here the verdicts turn round: test versions pass and main ones fail.
    fTestNetwork = true;
    const QString t = AddressText(CBase58Address::PUBKEY_ADDRESS_TEST);
    SendCoinsRecipient out;
    EXPECT_TRUE(GUIUtil::parsePaymentURI("solvenar:" + t + "?amount=2", &out));
    EXPECT_EQ(out.address, t);
    EXPECT_EQ(out.amount, 200000000);
    EXPECT_TRUE(
        GUIUtil::parsePaymentURI("solvenar:" + AddressText(CBase58Address::SCRIPT_ADDRESS_TEST), nullptr));
    EXPECT_FALSE(
        GUIUtil::parsePaymentURI("solvenar:" + AddressText(CBase58Address::PUBKEY_ADDRESS), nullptr));
    EXPECT_FALSE(
        GUIUtil::parsePaymentURI("solvenar:" + AddressText(CBase58Address::SCRIPT_ADDRESS), nullptr));
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this reset;
    // otherwise later tests would refuse main addresses.
    fTestNetwork = false;
}
