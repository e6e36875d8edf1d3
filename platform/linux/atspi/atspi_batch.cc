// Batched reads of the AT-SPI backend. A walk asks every element for the same few facts, and
// asking them one at a time costs a round trip into the application each. Here a whole subtree's
// membership comes from one Collection query and most of its elements' facts (role, states,
// name, description, interfaces, parent and place) from one read of the application's cache,
// both answered from the application's own memory; what the cache leaves out is asked for many
// elements at once (every call sent before the first answer is awaited). The subtree's structure
// is trusted only when it vouches for itself: the elements' live child counts must account for
// exactly the elements listed, in the canonical order (see rebuild) or by the cache's parents and
// places (see placeFromCache). Parents alone are not enough: GTK was seen naming parents that do
// not list the child.

#include <algorithm>
#include <climits>
#include <map>

#include "platform/linux/atspi/batch_reader.h"

#include "platform/linux/atspi/atspi_accessibility.h"

namespace zandrel::linux::atspi {

namespace {

// Walks look at no more elements than this; a larger subtree is read the slow way beyond it.
constexpr gint kSubtreeCap = 4000;

// Batches smaller than this are asked element by element: the cache describes every object the
// application ever handed out, which costs more than a few requests.
constexpr size_t kCacheWorthIt = 32;

bool isTextBoxRole(AtspiRole role) {
  return role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_SPIN_BUTTON ||
         role == ATSPI_ROLE_PASSWORD_TEXT;
}

// Text that a control shows and the user cannot change: labels, headings, links and their kin.
bool shownTextRole(const Snapshot& s) {
  if (!s.role || !isTextValueRole(*s.role) || isTextBoxRole(*s.role) || *s.role == ATSPI_ROLE_COMBO_BOX) return false;
  if (s.states && hasStateBit(*s.states, ATSPI_STATE_EDITABLE)) return false;
  // Known to lack text: nothing to ask.
  if (s.interfaces) return std::find(s.interfaces->begin(), s.interfaces->end(), "org.a11y.atspi.Text") != s.interfaces->end();
  return true;
}

bool unnamed(const Snapshot& s) {
  if (!s.properties) return false;
  auto name = s.properties->strings.find("Name");
  auto description = s.properties->strings.find("Description");
  return (name == s.properties->strings.end() || name->second.empty()) &&
         (description == s.properties->strings.end() || description->second.empty());
}

// "Not a component" and its kin are answers; a time-out or a vanished application is not.
bool unsupported(const std::string& error) {
  return error == DBUS_ERROR_UNKNOWN_METHOD || error == DBUS_ERROR_UNKNOWN_INTERFACE ||
         error == "org.freedesktop.DBus.Error.UnknownObject";
}

// Rebuilds the subtree from the canonical order, which lists every element right after its parent
// and before its next sibling, and from each element's child count. The application walks its
// children exactly as a request-by-request walk would, so the rebuilt tree is that walk's tree;
// when the counts do not add up to the elements listed, it is not and nothing is returned.
std::optional<std::vector<Element>> rebuild(const AtspiElement& root, int64_t expected,
                                            const std::vector<Element>& all) {
  struct Open {
    const AtspiElement* node;
    int64_t remaining;
    std::vector<Element> children;
  };
  std::vector<Open> open{{&root, expected, {}}};
  std::vector<Element> rootChildren;
  auto close = [&] {
    Open done = std::move(open.back());
    open.pop_back();
    if (done.node == &root) {
      rootChildren = std::move(done.children);
    } else {
      done.node->snapshot.children = std::move(done.children);
    }
  };
  for (const Element& item : all) {
    while (!open.empty() && open.back().remaining == 0) close();
    const AtspiElement& at = *atspiElement(item);
    const auto& properties = at.snapshot.properties;
    auto count = properties ? properties->numbers.find("ChildCount") : decltype(properties->numbers.end()){};
    if (open.empty() || !properties || count == properties->numbers.end() || count->second < 0) return std::nullopt;
    open.back().children.push_back(item);
    --open.back().remaining;
    open.push_back({&at, count->second, {}});
  }
  while (!open.empty() && open.back().remaining == 0) close();
  if (!open.empty()) return std::nullopt;
  return rootChildren;
}

// Each element's children from the cache's parents and places, where they account for exactly the
// element's child count at places 0 to count - 1. Only elements of the subtree (all) are placed:
// the cache also holds objects no longer shown, whose parents may not list them. An element whose
// children do not add up is left to the slow way; the others are not held back by it.
std::optional<std::vector<Element>> placeFromCache(const AtspiElement& root, int64_t expected,
                                                   const std::vector<Element>& all,
                                                   const std::map<std::string, CacheItem>& cache) {
  std::map<std::string, std::vector<std::pair<int32_t, Element>>> byParent;
  for (const Element& item : all) {
    auto found = cache.find(atspiElement(item)->path());
    if (found != cache.end() && found->second.index >= 0) byParent[found->second.parent].emplace_back(found->second.index, item);
  }
  auto childrenOf = [&](const AtspiElement& parent, int64_t count) -> std::optional<std::vector<Element>> {
    auto listed = byParent.find(parent.path());
    std::vector<std::pair<int32_t, Element>> places;
    if (listed != byParent.end()) places = std::move(listed->second);
    if (static_cast<int64_t>(places.size()) != count) return std::nullopt;
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Element> out;
    for (auto& [place, child] : places) {
      if (place != static_cast<int32_t>(out.size())) return std::nullopt;
      out.push_back(std::move(child));
    }
    return out;
  };
  for (const Element& item : all) {
    const AtspiElement& at = *atspiElement(item);
    const auto& properties = at.snapshot.properties;
    auto count = properties ? properties->numbers.find("ChildCount") : decltype(properties->numbers.end()){};
    if (properties && count != properties->numbers.end()) at.snapshot.children = childrenOf(at, count->second);
  }
  return childrenOf(root, expected);
}

}  // namespace

struct BatchReader::Batch {
  const std::vector<Element>& elements;
  int64_t now;
  uint64_t generation;
  std::optional<std::map<std::string, CacheItem>> cache;
  // The subtree's properties are the live ones, read by the same getters a Get would call; an
  // element they leave out (or describe without a child count) is asked.
  std::vector<const Properties*> live;
  // An application that answered for its subtree is served by the toolkit bridge that also takes a
  // request for all of an element's properties at once.
  bool takesGetAll = false;
  std::vector<std::optional<FirstRound>> asked;
  std::vector<SecondRound> more;

  const AtspiElement& at(size_t i) const { return *atspiElement(elements[i]); }
  // Described by the application's cache: nothing of the first round was asked.
  bool fromCache(size_t i) const { return !asked[i]; }
};

std::optional<std::map<std::string, CacheItem>> BatchReader::read(const std::vector<Element>& elements, int64_t now,
                                                                  uint64_t generation, PendingCall* subtreeCall) {
  Batch batch{elements, now, generation, std::nullopt, std::vector<const Properties*>(elements.size(), nullptr),
              false, std::vector<std::optional<FirstRound>>(elements.size()),
              std::vector<SecondRound>(elements.size())};
  // A window's worth of elements is cheaper to describe from the application's cache, one message
  // for all, than with three requests each; an element the cache does not describe is asked.
  PendingCall cacheCall;
  if (elements.size() >= kCacheWorthIt) {
    cacheCall = PendingCall(batch.at(0).object(), requests::cacheItems(), session_.timeoutMs());
  }
  std::optional<std::map<std::string, Properties>> subtree;
  if (subtreeCall) subtree = replySubtreeProperties(subtreeCall->reply());
  if (elements.size() >= kCacheWorthIt) batch.cache = replyCacheItems(cacheCall.reply());
  for (size_t i = 0; subtree && i < elements.size(); ++i) {
    if (batch.at(i).busName() != batch.at(0).busName()) continue;
    auto found = subtree->find(batch.at(i).path());
    if (found != subtree->end() && found->second.numbers.count("ChildCount")) batch.live[i] = &found->second;
  }
  batch.takesGetAll = subtree.has_value();
  askFirstRound(batch);
  // The elements the cache described are asked their second round while the first round's answers
  // of the others are still coming in.
  for (bool cached : {true, false}) {
    for (size_t i = 0; i < elements.size(); ++i) {
      if (batch.fromCache(i) != cached) continue;
      takeFirstRound(batch, i);
      askSecondRound(batch, i);
    }
  }
  for (size_t i = 0; i < elements.size(); ++i) takeSecondRound(batch, i);
  return std::move(batch.cache);
}

void BatchReader::askFirstRound(Batch& batch) {
  int timeoutMs = session_.timeoutMs();
  for (size_t i = 0; i < batch.elements.size(); ++i) {
    const AtspiElement& element = batch.at(i);
    if (batch.cache && batch.cache->count(element.path()) && element.busName() == batch.at(0).busName()) continue;
    AtspiAccessible* object = element.object();
    batch.asked[i].emplace(FirstRound{PendingCall(object, requests::role(), timeoutMs),
                                      PendingCall(object, requests::states(), timeoutMs), {}, std::nullopt});
    if (batch.live[i]) continue;
    if (batch.takesGetAll) batch.asked[i]->all = PendingCall(object, requests::allAccessibleProperties(), timeoutMs);
    else batch.asked[i]->properties.emplace(object, timeoutMs);
  }
}

void BatchReader::takeFirstRound(Batch& batch, size_t i) {
  const AtspiElement& element = batch.at(i);
  Snapshot& s = element.snapshot;
  s = Snapshot{};
  s.takenMs = batch.now;
  s.generation = batch.generation;
  const Properties* known = batch.live[i];
  if (batch.fromCache(i)) {
    const CacheItem& item = batch.cache->at(element.path());
    s.role = item.role;
    s.states = item.states;
    s.interfaces = item.interfaces;
    s.properties = known ? *known : item.properties;
    return;
  }
  FirstRound& asked = *batch.asked[i];
  s.role = replyRole(asked.role.reply());
  s.states = replyUints(asked.states.reply());
  if (known) s.properties = *known;
  else if (asked.properties) s.properties = asked.properties->reply();
  else s.properties = replyProperties(asked.all.reply());
  if (asked.role.timedOut() || asked.states.timedOut()) session_.noteFailure(element, nullptr, true);
}

// Extents only where there is something on screen, and what the role table needs of text boxes.
void BatchReader::askSecondRound(Batch& batch, size_t i) {
  const AtspiElement& element = batch.at(i);
  const Snapshot& s = element.snapshot;
  SecondRound& more = batch.more[i];
  int timeoutMs = session_.timeoutMs();
  bool showing = s.states && rules_.shown(element, *s.states);
  bool described = !batch.fromCache(i) || batch.live[i];
  if (showing) {
    more.extents = PendingCall(element.object(), requests::extents(rules_.placesInWindow(element)), timeoutMs);
  }
  // The cache's child counts are not the live ones: GTK counts no children of tables and other
  // objects that manage their descendants there.
  if (!described) {
    more.childCount = PendingCall(element.object(), requests::accessibleProperty("ChildCount"), timeoutMs);
  }
  // What a search reads next of what is on screen, its identifier (which falls back on an "id"
  // attribute), and what naming reads next of anything without a name: the placeholder among its
  // attributes.
  if (showing && !described) {
    more.identifier = PendingCall(element.object(), requests::accessibleProperty("AccessibleId"), timeoutMs);
  }
  bool textBox = s.role && isTextBoxRole(*s.role);
  if (showing || unnamed(s) || textBox) {
    more.attributes = PendingCall(element.object(), requests::attributes(), timeoutMs);
  }
  if (textBox && !s.interfaces) more.interfaces = PendingCall(element.object(), requests::interfaces(), timeoutMs);
  // Naming reads the text of an unnamed label, shown or not; a search, the text of what is shown.
  if ((showing || unnamed(s)) && shownTextRole(s)) {
    more.text = PendingCall(element.object(), requests::text(), timeoutMs);
  }
}

void BatchReader::takeSecondRound(Batch& batch, size_t i) {
  Snapshot& s = batch.at(i).snapshot;
  SecondRound& more = batch.more[i];
  bool countAsked = batch.fromCache(i) && !batch.live[i];
  if (countAsked && !replyPropertyInto(more.childCount.reply(), "ChildCount", *s.properties)) {
    s.properties->numbers.erase("ChildCount");
  }
  if (more.extents.sent()) {
    s.extents = replyExtents(more.extents.reply());
    s.extentsAsked = s.extents || unsupported(more.extents.errorName());
  }
  if (s.role && isTextBoxRole(*s.role) && !s.interfaces) s.interfaces = replyStrings(more.interfaces.reply());
  s.attributes = replyStringMap(more.attributes.reply());
  if (s.properties) replyPropertyInto(more.identifier.reply(), "AccessibleId", *s.properties);
  if (more.text.sent()) {
    s.shownText = replyTypedText(more.text.reply());
    s.shownTextAsked = s.shownText || unsupported(more.text.errorName());
  }
}

std::optional<std::vector<Element>> AtspiAccessibility::subtreeChildren(const AtspiElement& element) {
  AtspiAccessible* object = element.object();
  auto properties = accessibleProperties(element);
  if (!properties) return std::vector<Element>{};
  auto count = properties->numbers.find("ChildCount");
  if (count == properties->numbers.end()) return std::nullopt;
  int64_t expected = count->second;
  if (expected == 0) return std::vector<Element>{};
  GErrorHolder failure;
  AtspiCollection* collection = atspi_accessible_get_collection_iface(object);
  if (!collection) return std::nullopt;
  AtspiMatchRule* everything = atspi_match_rule_new(nullptr, ATSPI_Collection_MATCH_ALL, nullptr,
                                                    ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL,
                                                    nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
  GArray* found = atspi_collection_get_matches(collection, everything, ATSPI_Collection_SORT_ORDER_CANONICAL,
                                               kSubtreeCap, TRUE, &failure.error);
  g_object_unref(everything);
  g_object_unref(collection);
  std::vector<Element> all;
  if (found) {
    for (guint i = 0; i < found->len; ++i) {
      AtspiAccessible* item = g_array_index(found, AtspiAccessible*, i);
      if (!failure.error && item) all.push_back(wrap(item, element.pid));
      else if (item) g_object_unref(item);
    }
    g_array_free(found, TRUE);
  }
  if (failure.error) {
    session_.noteFailure(element, failure.error, false);
    return std::nullopt;
  }
  handDownWindow(element, all);
  // The subtree's properties in one message where the application offers it; the cap keeps a
  // huge document from being described whole.
  PendingCall subtreeCall;
  bool askSubtree = static_cast<gint>(all.size()) < kSubtreeCap && !all.empty();
  if (askSubtree) subtreeCall = PendingCall(object, requests::subtreeProperties(), session_.timeoutMs());
  auto cache = batchReader_.read(all, clock_.nowMs(), generation_, askSubtree ? &subtreeCall : nullptr);

  std::optional<std::vector<Element>> mine = rebuild(element, expected, all);
  if (mine) return mine;
  // The application changed the tree while it was read, or its order left some children out: the
  // cache may still place most of them; without it nothing of the batch vouches for any structure.
  if (cache) return placeFromCache(element, expected, all, *cache);
  for (const Element& item : all) atspiElement(item)->snapshot.children.reset();
  return std::nullopt;
}

}  // namespace zandrel::linux::atspi
