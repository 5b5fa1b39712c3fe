/*
 * Draws random looks. Index turns the slot names of a catalogue into numbers and notes each item's
 * slots, groups, role and lock once; a Drawer then builds one look from it, first the essential
 * slots, then a top and bottom or a dress, then the other groups, and last the colours. The steps
 * share one table of held slots, so the order decides who gets a slot. RandomLooks keeps the index
 * and may draw again when the result equals the look already worn.
 */
#include "game/looks/random_look.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace Quarn::Looks {

// The catalogue with slots as numbers, so a draw works on small integer tables.
struct RandomLooks::Index {
    std::vector<std::vector<int>> slots;        // per item
    std::vector<std::vector<size_t>> groupsOf;  // per item: the groups listing it
    std::vector<bool> top, bottom, locked;      // per item
    std::vector<int> essential;                 // slot numbers, in catalogue order
    int slotCount = 0;

    Index(const LookCatalogue& cat, const LockState& locks) {
        std::map<std::string, int, std::less<>> ids;
        // Numbers a slot on first sight: the size is read before the insert, so the first name
        // gets 0, the next 1, and a name seen again keeps its number.
        auto id = [&](const std::string& s) {
            return ids.emplace(s, int(ids.size())).first->second;
        };
        std::set<int> tops, bottoms;
        for (const std::string& s : cat.topSlots) tops.insert(id(s));
        for (const std::string& s : cat.bottomSlots) bottoms.insert(id(s));
        for (const std::string& s : cat.essentialSlots) essential.push_back(id(s));
        size_t n = cat.items.size();
        slots.resize(n);
        groupsOf.resize(n);
        top.assign(n, false);
        bottom.assign(n, false);
        locked.assign(n, false);
        for (size_t i = 0; i < n; ++i) {
            for (const std::string& s : cat.items[i].neededSlots) {
                int k = id(s);
                slots[i].push_back(k);
                top[i] = top[i] || tops.count(k);
                bottom[i] = bottom[i] || bottoms.count(k);
            }
            locked[i] = locks.IsLocked(cat.items[i]);
        }
        for (size_t g = 0; g < cat.groups.size(); ++g)
            for (size_t i : cat.groups[g].items)
                if (i < n) groupsOf[i].push_back(g);
        // Taken last, since an item may need a slot that no catalogue list names and that gets its
        // number only in the loop above.
        slotCount = int(ids.size());
    }
};

namespace {

using Index = RandomLooks::Index;

// One draw, slot by slot.
class Drawer {
  public:
    Drawer(const LookCatalogue& c, const Index& x, LookRng& r)
        : cat_(c), x_(x), rng_(r), held_(size_t(x.slotCount), kFree) {}

    Look Draw() {
        FillEssentialSlots();
        Dress();
        AddOtherGroups();
        Look look;
        for (size_t i : worn_) {
            const LookItem& item = cat_.items[i];
            look.items.insert(item.name);
            if (!item.palette.empty())
                look.colours[item.name] = item.palette[rng_.Below(item.palette.size())].name;
        }
        return look;
    }

  private:
    static constexpr size_t kFree = SIZE_MAX;

    bool Fits(size_t i) const {
        for (int s : x_.slots[i])
            if (held_[s] != kFree) return false;
        return true;
    }
    bool Usable(size_t i) const { return !x_.locked[i] && Fits(i); }
    bool Role(size_t i) const { return x_.top[i] || x_.bottom[i]; }
    bool IsDress(size_t i) const { return x_.top[i] && x_.bottom[i]; }
    bool Holds(bool wantTop) const {
        for (size_t i : worn_)
            if (wantTop ? x_.top[i] : x_.bottom[i]) return true;
        return false;
    }

    // The caller must have checked Fits, as the slots are overwritten unasked. Every group that
    // lists the item is marked used, so AddOtherGroups passes over it.
    void Wear(size_t i) {
        worn_.push_back(i);
        for (int s : x_.slots[i]) held_[s] = i;
        usedGroups_.insert(x_.groupsOf[i].begin(), x_.groupsOf[i].end());
    }
    void TakeOff(size_t i) {
        worn_.erase(std::find(worn_.begin(), worn_.end(), i));
        for (int s : x_.slots[i]) held_[s] = kFree;
        // Groups marked by this item stay marked: the draw moves on without them, which only
        // makes the look a little plainer.
    }

    // One of `candidates` at random; false when there is none.
    bool WearOneOf(const std::vector<size_t>& candidates) {
        if (candidates.empty()) return false;
        Wear(candidates[rng_.Below(candidates.size())]);
        return true;
    }

    // Tests against the slots held at the time of the call, so a list goes stale once something is
    // worn.
    template <class Pred>
    std::vector<size_t> Where(Pred pred) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < cat_.items.size(); ++i)
            if (Usable(i) && pred(i)) out.push_back(i);
        return out;
    }

    void FillEssentialSlots() {
        for (size_t e = 0; e < x_.essential.size(); ++e) {
            int slot = x_.essential[e];
            // An item worn for an earlier essential slot may fill this one too.
            if (held_[slot] != kFree) continue;
            auto needs = [&](size_t i) {
                return std::find(x_.slots[i].begin(), x_.slots[i].end(), slot) != x_.slots[i].end();
            };
            // Clothing is left to the dress step where anything else can fill the slot.
            if (WearOneOf(Where([&](size_t i) { return needs(i) && !Role(i); }))) continue;
            if (WearOneOf(Where(needs))) continue;
            // The engine refills an empty essential slot with its default item, locked or not.
            const LookItem* def = cat_.DefaultFor(cat_.essentialSlots[e]);
            if (def && Fits(cat_.IndexOf(def->name))) Wear(cat_.IndexOf(def->name));
        }
    }

    void Dress() {
        if (cat_.topSlots.empty() || cat_.bottomSlots.empty()) return;
        bool hasTop = Holds(true), hasBottom = Holds(false);
        if (hasTop && hasBottom) return;
        auto dresses = Where([&](size_t i) { return IsDress(i); });
        // Chance is asked only when a dress fits, so otherwise no number is taken from the
        // generator.
        bool dressFirst = !dresses.empty() && rng_.Chance(cat_.dressChance);
        if (dressFirst && WearOneOf(dresses)) return;
        if (Separates(hasTop, hasBottom)) return;
        // Reached when a separate top or bottom was not to be had, so a dress is worn even if the
        // chance went against it. The list still holds, because Separates takes off what it put
        // on.
        WearOneOf(dresses);
    }

    // A top and a bottom for whichever the figure lacks; all or nothing.
    bool Separates(bool hasTop, bool hasBottom) {
        // Marks where this call began: if no bottom fits, the top it put on comes off again, but
        // one worn earlier stays.
        size_t before = worn_.size();
        if (!hasTop && !WearOneOf(Where([&](size_t i) { return x_.top[i] && !IsDress(i); })))
            return false;
        if (!hasBottom &&
            !WearOneOf(Where([&](size_t i) { return x_.bottom[i] && !IsDress(i); }))) {
            while (worn_.size() > before) TakeOff(worn_.back());
            return false;
        }
        return true;
    }

    void AddOtherGroups() {
        std::vector<size_t> order(cat_.groups.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // A Fisher-Yates shuffle from the back: with three groups, the last place swaps with one
        // of three, then the middle with one of two.
        for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng_.Below(i)]);
        for (size_t g : order) {
            if (usedGroups_.count(g)) continue;
            const LookGroup& group = cat_.groups[g];
            if (!rng_.Chance(group.randomChance)) continue;
            std::vector<size_t> candidates;
            for (size_t i : group.items)
                if (i < cat_.items.size() && Usable(i) && !Role(i)) candidates.push_back(i);
            WearOneOf(candidates);
        }
    }

    const LookCatalogue& cat_;
    const Index& x_;
    LookRng& rng_;
    std::vector<size_t> held_;  // slot number to worn item
    std::vector<size_t> worn_;
    std::set<size_t> usedGroups_;
};

}  // namespace

RandomLooks::RandomLooks(const LookCatalogue& catalogue, const LockState& locks)
    : catalogue_(catalogue), index_(std::make_unique<Index>(catalogue, locks)) {}

// Defined here, where Index is complete, as the unique_ptr needs to delete it.
RandomLooks::~RandomLooks() = default;

Look RandomLooks::Draw(LookRng& rng, const Look* current) const {
    Look look;
    // Gives up after eight draws and returns the last one even if it equals `current`, which can
    // happen when the catalogue offers little choice. KeepOtherColours is applied before the
    // comparison, so what is compared is the look that would be returned.
    for (int attempt = 0; attempt < 8; ++attempt) {
        look = Drawer(catalogue_, *index_, rng).Draw();
        if (current) look = KeepOtherColours(std::move(look), *current);
        if (!current || look != *current) break;
    }
    return look;
}

Look RandomLook(const LookCatalogue& catalogue, const LockState& locks, LookRng& rng,
                const Look* current) {
    return RandomLooks(catalogue, locks).Draw(rng, current);
}

}  // namespace Quarn::Looks
