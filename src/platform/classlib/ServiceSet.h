// Services lent by type: what creates an object hands it the services it needs in one of these
// (a project the objects read into it, the application the commanders and views under it), so
// that the object finds each where it was made, not in a global, and the layer that holds the
// set names none of the services' types.
#pragma once

#include <map>

class ServiceSet {
 public:
  // Not owned; null takes the service back.
  template <class Service>
  void Lend(Service* service) {
    if (service == nullptr)
      mServices.erase(Key<Service>());
    else
      mServices[Key<Service>()] = service;
  }
  template <class Service>
  Service* Find() const {
    auto it = mServices.find(Key<Service>());
    return it == mServices.end() ? nullptr : static_cast<Service*>(it->second);
  }

 private:
  // One address per service type, the same in every source file of the program.
  template <class Service>
  struct Tag {
    static constexpr char kTag = 0;
  };
  template <class Service>
  static const void* Key() {
    return &Tag<Service>::kTag;
  }

  std::map<const void*, void*> mServices;
};
