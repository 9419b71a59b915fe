#pragma once

#include "PageStateObject.h"
#include "FilterController.h"
#include "FilterOptions.h"
#include "FilterResultsState.h"
#include "shell/ShellSlices.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The filter page's state object: owns the rows' loader while "筛选" is
// shown, turns its state into the six rows, hands the chosen values to the
// results and loads further results as the page's scroll view nears its end.
class FilterPageState : public tavik::PageStateObject {
    Q_OBJECT
    QML_ELEMENT
    // The shell's content: its filter query and refresh counter. Every new
    // slice (a login, a refresh) gives the page its query again.
    Q_PROPERTY(QVariant content READ contentValue WRITE setContentValue NOTIFY inputsChanged FINAL)
    // The page's scroll view (a Flickable) and the state of its results.
    Q_PROPERTY(QQuickItem *scroll READ scroll WRITE setScroll NOTIFY scrollChanged FINAL)
    Q_PROPERTY(tavik::FilterResultsState *results READ results WRITE setResults NOTIFY resultsChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString errorHelpText READ errorHelpText NOTIFY contentChanged FINAL)
    // Each a list of filterOption.
    Q_PROPERTY(QVariantList channelOptions READ channelOptions NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList areaOptions READ areaOptions NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList yearOptions READ yearOptions NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList chargeOptions READ chargeOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT FINAL)
    // The selected value of each row.
    Q_PROPERTY(QString channelValue READ channelValue NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString area READ area NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString type READ type NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString year READ year NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString charge READ charge NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString sort READ sort NOTIFY selectionChanged FINAL)
    Q_PROPERTY(tavik::FilterSelection selection READ selection NOTIFY selectionChanged FINAL)
public:
    enum Phase { Loading, Rows, Failed };
    Q_ENUM(Phase)
    enum Row { AreaRow, TypeRow, YearRow, ChargeRow, SortRow };
    Q_ENUM(Row)

    // Further results load when less than this is left to scroll.
    static constexpr double kLoadMoreDistance = 520;

    explicit FilterPageState(QObject *parent = nullptr);
    ~FilterPageState() override;

    ContentSlice content() const { return m_content; }
    void setContent(const ContentSlice &content);
    // A contentSlice from QML.
    QVariant contentValue() const { return QVariant::fromValue(m_content); }
    void setContentValue(const QVariant &content) { setContent(content.value<ContentSlice>()); }
    QQuickItem *scroll() const { return m_scroll; }
    void setScroll(QQuickItem *scroll);
    FilterResultsState *results() const { return m_results; }
    void setResults(FilterResultsState *results);

    Phase phase() const { return m_phase; }
    QString errorHelpText() const { return m_errorHelpText; }
    QVariantList channelOptions() const { return m_channelOptions; }
    QVariantList areaOptions() const { return m_areaOptions; }
    QVariantList typeOptions() const { return m_typeOptions; }
    QVariantList yearOptions() const { return m_yearOptions; }
    QVariantList chargeOptions() const;
    QVariantList sortOptions() const;
    QString channelValue() const;
    QString area() const;
    QString type() const;
    QString year() const;
    QString charge() const;
    QString sort() const;
    FilterSelection selection() const { return m_selection; }

    // The chips: each first scrolls the page back to the top.
    Q_INVOKABLE void selectChannel(const QString &value);
    Q_INVOKABLE void selectValue(tavik::FilterPageState::Row row, const QString &value);
    // The retry of the rows' error view.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void scrollFilterToTop();

    // Null before set-up.
    FilterController *controller() const { return m_controller; }
    void setUp() override;

signals:
    void inputsChanged();
    void scrollChanged();
    void resultsChanged();
    void contentChanged();
    void selectionChanged();

private slots:
    void onFilterScroll();

private:
    void takeState();
    FilterQuery query() const { return m_content.filterQueryValue(); }

    ContentSlice m_content;
    QPointer<QQuickItem> m_scroll;
    QPointer<FilterResultsState> m_results;
    FilterController *m_controller = nullptr;

    Phase m_phase = Loading;
    QString m_errorHelpText;
    QList<Channel> m_offeredChannels;
    std::optional<ChannelOptions> m_options;
    QVariantList m_channelOptions;
    QVariantList m_areaOptions;
    QVariantList m_typeOptions;
    QVariantList m_yearOptions;
    FilterSelection m_selection;
    QString m_charge = kNoRestriction;
};

} // namespace tavik
