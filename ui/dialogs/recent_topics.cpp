/*
 * Keeps a short list of topic names and turns a place in it into a catalogue index only at the
 * moment of use. Renamed and Forget leave the list alone when the name is not in it, so a caller
 * can pass any topic.
 */
#include "ui/dialogs/recent_topics.h"

#include <algorithm>

#include "engine/topics/topics_catalog.h"

namespace zelmar {

int IndexOfTopicName(const TopicsCatalog& catalog, const std::string& name) {
  for (int i = 0; i < catalog.TopicCount(); ++i) {
    const char* topic = catalog.TopicName(i);
    // A name may be null, and comparing a std::string with a null pointer is undefined, so such an
    // index is passed over.
    if (topic != nullptr && name == topic) return i;
  }
  return -1;
}

bool RecentTopics::Add(const std::string& name) {
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return false;
  names_.insert(names_.begin(), name);
  // With A, B, C listed, adding D leaves D, A, B.
  if (names_.size() > static_cast<size_t>(kPlaces)) names_.resize(kPlaces);
  return true;
}

bool RecentTopics::MoveToFront(int place) {
  if (place < 0 || place >= Count()) return false;
  // Place 2 of A, B, C gives C, A, B; place 0 changes nothing and still returns true.
  std::rotate(names_.begin(), names_.begin() + place, names_.begin() + place + 1);
  return true;
}

bool RecentTopics::Renamed(const std::string& from, const std::string& to) {
  auto it = std::find(names_.begin(), names_.end(), from);
  if (it == names_.end()) return false;
  *it = to;
  return true;
}

bool RecentTopics::Forget(const std::string& name) {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) return false;
  names_.erase(it);
  return true;
}

int RecentTopics::Resolve(const TopicsCatalog& catalog, int place) const {
  if (place < 0 || place >= Count()) return -1;
  return IndexOfTopicName(catalog, names_[static_cast<size_t>(place)]);
}

}  // namespace zelmar
