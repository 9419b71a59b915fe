/*
 * Stands between the filter loader and the QML rows. Content from the shell goes into the
 * controller as a query; each state the controller publishes comes back through takeState, which
 * splits it into row content and selection, each with its own change signal. Chip clicks go to the
 * controller and show up by that same path, so the rows never change on their own. Inputs that
 * arrive before setUp are stored and read when the controller is made.
 */
#include "FilterPageState.h"

#include "PageCatalog.h"

namespace tavik {

FilterPageState::FilterPageState(QObject *parent) : PageStateObject(parent)
{
    // A first state that is still loading equals the members' initial values, so takeState
    // rebuilds no list for it. Without these three lines the rows would have no "all" chip until
    // the first load ends.
    m_areaOptions = toOptionList(valueFilterOptions(QStringLiteral("全部地区"), {}));
    m_typeOptions = toOptionList(valueFilterOptions(QStringLiteral("全部类型"), {}));
    m_yearOptions = toOptionList(valueFilterOptions(QStringLiteral("全部年份"), {}));
}

FilterPageState::~FilterPageState()
{
    setScroll(nullptr);
    // The controller is a child object, deleted later by the QObject destructor, so its loading is
    // ended here first.
    if (m_controller)
        m_controller->disposeLoader();
}

void FilterPageState::setContent(const ContentSlice &content)
{
    // Another kind of page's inputs (the shell on its way to another page)
    // hold no filter to load.
    if (m_content == content || content.pageKind() != ShellPage::Filter)
        return;
    // Stored before the controller is told, because query() reads m_content.
    m_content = content;
    emit inputsChanged();
    if (m_controller)
        m_controller->updateFilterQuery(pageCatalog(), m_content.refreshTick(), query());
}

void FilterPageState::setScroll(QQuickItem *scroll)
{
    if (m_scroll == scroll)
        return;
    // Otherwise the earlier view's scrolling would still reach onFilterScroll and be measured
    // against the new view.
    if (m_scroll)
        disconnect(m_scroll, nullptr, this, nullptr);
    m_scroll = scroll;
    // Any Flickable: its scroll position is read by name.
    if (m_scroll)
        connect(m_scroll, SIGNAL(contentYChanged()), this, SLOT(onFilterScroll()));
    emit scrollChanged();
}

void FilterPageState::setResults(FilterResultsState *results)
{
    if (m_results == results)
        return;
    m_results = results;
    emit resultsChanged();
}

void FilterPageState::setUp()
{
    if (m_controller)
        return;
    m_controller = new FilterController(pageCatalog(), m_content.refreshTick(), query(), this);
    connect(m_controller, &FilterController::stateChanged, this, &FilterPageState::takeState);
    // Signals from the controller's constructor came before the connection, so its current state
    // is fetched once by hand.
    takeState();
}

void FilterPageState::takeState()
{
    const FilterViewState &state = m_controller->state();
    Phase phase = Loading;
    QString help;
    std::optional<ChannelOptions> options;
    QList<Channel> offered;
    // Loading shows just while there is no data at all; a reload with earlier data keeps its rows
    // on screen.
    if (!(state.loading && !state.data)) {
        const FilterData data = state.data.value_or(FilterData{});
        // An error alone does not hide the rows: with channels and options both present they can
        // still be used. If either is missing, the error view takes over.
        if (!data.error || (!data.channels.isEmpty() && data.options)) {
            phase = Rows;
            options = data.options;
            offered = offeredFilterChannels(data.channels, state.channelId, state.channelName);
        } else {
            phase = Failed;
            help = data.error.helpText();
        }
    }
    // Compared on the source values, before the QVariant lists are built, so a state that differs
    // only in the selection leaves the rows' models untouched.
    if (phase != m_phase || help != m_errorHelpText || options != m_options || offered != m_offeredChannels) {
        m_phase = phase;
        m_errorHelpText = help;
        m_options = options;
        m_offeredChannels = offered;
        // Without options each value row falls back to its "all" chip alone.
        const ChannelOptions shown = options.value_or(ChannelOptions{});
        m_channelOptions = toOptionList(channelFilterOptions(m_offeredChannels));
        m_areaOptions = toOptionList(valueFilterOptions(QStringLiteral("全部地区"), options ? shown.areas : QStringList{}));
        m_typeOptions = toOptionList(valueFilterOptions(QStringLiteral("全部类型"), options ? shown.types : QStringList{}));
        m_yearOptions = toOptionList(valueFilterOptions(QStringLiteral("全部年份"), options ? shown.years : QStringList{}));
        emit contentChanged();
    }
    FilterSelection selection;
    selection.channelId = state.channelId;
    selection.area = state.area;
    selection.type = state.type;
    selection.year = state.year;
    selection.charge = chargeFlag(state.charge);
    selection.sort = state.sort;
    // The charge row shows the word; the flag alone would read an unknown
    // word as "default".
    if (selection != m_selection || state.charge != m_charge) {
        m_selection = selection;
        m_charge = state.charge;
        emit selectionChanged();
    }
}

QVariantList FilterPageState::chargeOptions() const { return toOptionList(chargeFilterOptions()); }
QVariantList FilterPageState::sortOptions() const { return toOptionList(sortFilterOptions()); }

QString FilterPageState::channelValue() const { return QString::number(m_selection.channelId); }
QString FilterPageState::area() const { return m_selection.area; }
QString FilterPageState::type() const { return m_selection.type; }
QString FilterPageState::year() const { return m_selection.year; }
QString FilterPageState::charge() const { return m_charge; }
QString FilterPageState::sort() const { return m_selection.sort; }

void FilterPageState::selectChannel(const QString &value)
{
    if (!m_controller)
        return;
    const FilterViewState &state = m_controller->state();
    // The chip already selected: nothing changes and nothing is asked.
    if (value == QString::number(state.channelId))
        return;
    scrollFilterToTop();
    // The current channel is the fallback for a value that matches no offered chip. The match is
    // copied, since the controller's answer can make takeState replace m_offeredChannels while the
    // call still runs.
    Channel chosen;
    chosen.id = state.channelId;
    chosen.name = state.channelName;
    for (const Channel &channel : m_offeredChannels) {
        if (QString::number(channel.id) == value) {
            chosen = channel;
            break;
        }
    }
    m_controller->selectFilterChannel(chosen);
}

void FilterPageState::selectValue(Row row, const QString &value)
{
    // Row is used as an index below and QML can pass any number, so the range is checked first.
    if (!m_controller || row < AreaRow || row > SortRow)
        return;
    // This array and kFields must both follow the order of the Row enum; a new row needs an entry
    // at the same place in each.
    const QString current[] = {area(), type(), year(), charge(), sort()};
    if (current[row] == value)
        return;
    scrollFilterToTop();
    static constexpr FilterController::Field kFields[] = {FilterController::Field::Area, FilterController::Field::Type,
                                                          FilterController::Field::Year, FilterController::Field::Charge,
                                                          FilterController::Field::Sort};
    m_controller->selectFilterValue(kFields[row], value);
}

void FilterPageState::retry()
{
    if (!m_controller)
        return;
    scrollFilterToTop();
    m_controller->retryFilterOptions();
}

void FilterPageState::scrollFilterToTop()
{
    // The top is originY rather than 0, because a Flickable's content may begin at another
    // coordinate.
    if (m_scroll)
        m_scroll->setProperty("contentY", m_scroll->property("originY"));
}

void FilterPageState::onFilterScroll()
{
    if (!m_scroll || !m_results)
        return;
    // With originY -100, contentY 900, contentHeight 2000 and height 600, top is 1000 and 400
    // remain, which is under 520, so more results are asked for. Leaving out originY would shift
    // the trigger point.
    const double top = m_scroll->property("contentY").toDouble() - m_scroll->property("originY").toDouble();
    const double remaining = m_scroll->property("contentHeight").toDouble() - top - m_scroll->height();
    if (remaining < kLoadMoreDistance)
        m_results->loadMoreNearEnd();
}

} // namespace tavik
