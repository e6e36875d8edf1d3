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

#include "platform/linux/atspi_accessibility.h"

namespace zandrel::linux_x11 {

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

std::optional<std::map<std::string, CacheItem>> AtspiAccessibility::readBatch(
    const std::vector<Element>& elements, PendingCall* subtreeCall) {
  // A window's worth of elements is cheaper to describe from the application's cache, one message
  // for all, than with three requests each; an element the cache does not describe is asked.
  std::optional<std::map<std::string, CacheItem>> cache;
  PendingCall cacheCall;
  if (elements.size() >= kCacheWorthIt) {
    cacheCall = PendingCall(atspiElement(elements.front())->object(), requests::cacheItems(), timeoutMs_);
  }
  std::optional<std::map<std::string, Properties>> subtreeProperties;
  if (subtreeCall) subtreeProperties = replySubtreeProperties(subtreeCall->reply());
  const std::map<std::string, Properties>* subtree = subtreeProperties ? &*subtreeProperties : nullptr;
  if (elements.size() >= kCacheWorthIt) cache = replyCacheItems(cacheCall.reply());
  // The subtree's properties are the live ones, read by the same getters a Get would call; an
  // element they leave out (or describe without a child count) is asked.
  std::vector<const Properties*> live(elements.size(), nullptr);
  for (size_t i = 0; subtree && i < elements.size(); ++i) {
    const AtspiElement& element = *atspiElement(elements[i]);
    if (element.busName() != atspiElement(elements.front())->busName()) continue;
    auto found = subtree->find(element.path());
    if (found != subtree->end() && found->second.numbers.count("ChildCount")) live[i] = &found->second;
  }
  // An application that answered for its subtree is served by the toolkit bridge that also takes
  // a request for all of an element's properties at once.
  bool takesGetAll = subtree != nullptr;
  struct Asked {
    PendingCall role, states, all;
    std::optional<PropertiesCall> properties;
  };
  std::vector<std::optional<Asked>> asked(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    const AtspiElement& element = *atspiElement(elements[i]);
    if (cache && cache->count(element.path()) && element.busName() == atspiElement(elements.front())->busName()) {
      continue;
    }
    AtspiAccessible* object = element.object();
    asked[i].emplace(Asked{PendingCall(object, requests::role(), timeoutMs_),
                           PendingCall(object, requests::states(), timeoutMs_), {}, std::nullopt});
    if (live[i]) continue;
    if (takesGetAll) asked[i]->all = PendingCall(object, requests::allAccessibleProperties(), timeoutMs_);
    else asked[i]->properties.emplace(object, timeoutMs_);
  }
  int64_t now = clock_.nowMs();
  // The first round's facts of element i, from the cache or from its answers.
  auto takeFirstRound = [&](size_t i) {
    const AtspiElement& element = *atspiElement(elements[i]);
    Snapshot& s = element.snapshot;
    s = Snapshot{};
    s.takenMs = now;
    s.generation = generation_;
    const Properties* known = live[i];
    if (!asked[i]) {
      const CacheItem& item = cache->at(element.path());
      s.role = item.role;
      s.states = item.states;
      s.interfaces = item.interfaces;
      s.properties = known ? *known : item.properties;
      return;
    }
    s.role = replyRole(asked[i]->role.reply());
    s.states = replyUints(asked[i]->states.reply());
    if (known) s.properties = *known;
    else if (asked[i]->properties) s.properties = asked[i]->properties->reply();
    else s.properties = replyProperties(asked[i]->all.reply());
    if (asked[i]->role.timedOut() || asked[i]->states.timedOut()) noteFailure(element, nullptr, true);
  };

  // Second round: extents only where there is something on screen, and what the role table needs
  // of text boxes. The elements the cache described are asked while the first round's answers are
  // still coming in.
  struct More {
    PendingCall extents, interfaces, attributes, childCount, identifier, text;
  };
  std::vector<More> more(elements.size());
  auto askMore = [&](size_t i) {
    const AtspiElement& element = *atspiElement(elements[i]);
    const Snapshot& s = element.snapshot;
    bool showing = s.states && shown(element, *s.states);
    if (showing) {
      more[i].extents = PendingCall(element.object(), requests::extents(isGtk4(element)), timeoutMs_);
    }
    // The cache's child counts are not the live ones: GTK counts no children of tables and
    // other objects that manage their descendants there.
    if (!asked[i] && !live[i]) {
      more[i].childCount = PendingCall(element.object(), requests::accessibleProperty("ChildCount"), timeoutMs_);
    }
    // What a search reads next of what is on screen, its identifier (which falls back on an "id"
    // attribute), and what naming reads next of anything without a name: the placeholder among its
    // attributes.
    if (showing && !asked[i] && !live[i]) {
      more[i].identifier = PendingCall(element.object(), requests::accessibleProperty("AccessibleId"), timeoutMs_);
    }
    if (showing || unnamed(s) || (s.role && isTextBoxRole(*s.role))) {
      more[i].attributes = PendingCall(element.object(), requests::attributes(), timeoutMs_);
    }
    if (s.role && isTextBoxRole(*s.role)) {
      if (!s.interfaces) more[i].interfaces = PendingCall(element.object(), requests::interfaces(), timeoutMs_);
    }
    // Naming reads the text of an unnamed label, shown or not; a search, the text of what is shown.
    if ((showing || unnamed(s)) && shownTextRole(s)) more[i].text = PendingCall(element.object(), requests::text(), timeoutMs_);
  };
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!asked[i]) {
      takeFirstRound(i);
      askMore(i);
    }
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    if (asked[i]) {
      takeFirstRound(i);
      askMore(i);
    }
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    Snapshot& s = atspiElement(elements[i])->snapshot;
    if (!asked[i] && !live[i] &&
        !replyPropertyInto(more[i].childCount.reply(), "ChildCount", *s.properties)) {
      s.properties->numbers.erase("ChildCount");
    }
    if (more[i].extents.sent()) {
      s.extents = replyExtents(more[i].extents.reply());
      s.extentsAsked = s.extents || unsupported(more[i].extents.errorName());
    }
    if (s.role && isTextBoxRole(*s.role) && !s.interfaces) s.interfaces = replyStrings(more[i].interfaces.reply());
    s.attributes = replyStringMap(more[i].attributes.reply());
    if (s.properties) replyPropertyInto(more[i].identifier.reply(), "AccessibleId", *s.properties);
    if (more[i].text.sent()) {
      s.shownText = replyTypedText(more[i].text.reply());
      s.shownTextAsked = s.shownText || unsupported(more[i].text.errorName());
    }
  }
  return cache;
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
    noteFailure(element, failure.error, false);
    return std::nullopt;
  }
  handDownWindow(element, all);
  // The subtree's properties in one message where the application offers it; the cap keeps a
  // huge document from being described whole.
  PendingCall subtreeCall;
  bool askSubtree = static_cast<gint>(all.size()) < kSubtreeCap && !all.empty();
  if (askSubtree) subtreeCall = PendingCall(object, requests::subtreeProperties(), timeoutMs_);
  auto cache = readBatch(all, askSubtree ? &subtreeCall : nullptr);

  std::optional<std::vector<Element>> mine = rebuild(element, expected, all);
  if (mine) return mine;
  // The application changed the tree while it was read, or its order left some children out: the
  // cache may still place most of them; without it nothing of the batch vouches for any structure.
  if (cache) return placeFromCache(element, expected, all, *cache);
  for (const Element& item : all) atspiElement(item)->snapshot.children.reset();
  return std::nullopt;
}

}  // namespace zandrel::linux_x11
