// The monitored mapper: which widgets report, how often, and that loading values reports too.
#include "qt/monitoreddatamapper.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

TEST(MonitoredDataMapperTest, EveryChangeOfAWatchedWidgetIsReported)
{
    QStandardItemModel model(2, 2);
    model.setData(model.index(0, 0), QStringLiteral("first"));
    model.setData(model.index(0, 1), true);
    model.setData(model.index(1, 0), QStringLiteral("second"));
    model.setData(model.index(1, 1), true);

    MonitoredDataMapper mapper;
    mapper.setModel(&model);
    mapper.setOrientation(Qt::Horizontal);
    mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    QSignalSpy spy(&mapper, &MonitoredDataMapper::viewModified);

    QLineEdit edit;
    QCheckBox check;
    // A label's text property is not its user property: mapped, never reported.
    QLabel label;
    mapper.addMapping(&edit, 0);
    mapper.addMapping(&check, 1);
    mapper.addMapping(&label, 0);

    // Loading reports every widget whose value changes: the text and the check box.
    mapper.toFirst();
    EXPECT_EQ(edit.text(), QStringLiteral("first"));
    EXPECT_EQ(spy.count(), 2);

    // Moving to a row whose check box is the same reports the text alone.
    spy.clear();
    mapper.toNext();
    EXPECT_EQ(spy.count(), 1);

    spy.clear();
    check.setChecked(false);
    EXPECT_EQ(spy.count(), 1);
    label.setText(QStringLiteral("changed"));
    EXPECT_EQ(spy.count(), 1);

    // Mapped a second time, the line edit reports twice per change.
    mapper.addMapping(&edit, 0);
    spy.clear();
    edit.setText(QStringLiteral("typed"));
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
