// Component Manager and atom containers, in-process: a registry of our own components, found by
// {type, subtype, manufacturer} under a flags mask as the media code looks for them. Registered
// are exactly the graphics importers ('grip') and exporters ('grex') of the still formats
// (StillFormats.h), all made by 'vstl', and one video output ('vout', VideoOutput.h). No movie
// importer ('eat ') and no hardware codec is registered, so the features that need one find none.
//
// Atom containers: a handle holding atoms, each with a type, an id, a parent and data. A QTAtom is
// the atom's 1-based number in its container (not an address); kParentAtomIsContainer is the root.
#pragma once

#include <cstddef>

#include "platform/toolbox/MacTypes.h"

struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

struct ComponentRecord;
struct ComponentInstanceRecord;
using Component = ComponentRecord*;
using ComponentInstance = ComponentInstanceRecord*;

enum : OSErr {
  invalidComponentID = -3000,
  badComponentSelector = -3002,
  noDefaultComponentErr = -3003,  // our name: no component of that type and subtype
};

constexpr OSType GraphicsImporterComponentType = 0x67726970;  // 'grip'
constexpr OSType GraphicsExporterComponentType = 0x67726578;  // 'grex'
constexpr OSType MovieImportType = 0x65617420;                // 'eat '
constexpr OSType QTVideoOutputComponentType = 0x766F7574;     // 'vout'
constexpr OSType kOurManufacturer = 0x7673746C;               // 'vstl'
constexpr UInt32 movieImportSubTypeIsFileExtension = 1 << 12;
constexpr UInt32 graphicsImporterIsBaseImporter = 1 << 0;

// Zero fields of `looking` match anything; flags match under componentFlagsMask.
SInt32 CountComponents(const ComponentDescription* looking);
// The next registered component after aComponent (null: from the first) that matches.
Component FindNextComponent(Component aComponent, const ComponentDescription* looking);
// The description, and the name as a length-prefixed string in componentName when given (the
// handle is resized). info and icon are not kept: left alone.
OSErr GetComponentInfo(Component aComponent, ComponentDescription* cd, Handle componentName,
                       Handle componentInfo, Handle componentIcon);
// The same for the component an instance was opened from (as an instance may stand for its
// component in these calls).
OSErr GetComponentInfo(ComponentInstance ci, ComponentDescription* cd, Handle componentName,
                       Handle componentInfo, Handle componentIcon);
// Our components are never aliases: each resolves to itself.
Component ResolveComponentAlias(Component aComponent);
OSErr OpenAComponent(Component aComponent, ComponentInstance* ci);
ComponentInstance OpenComponent(Component aComponent);
// The first component of that type and subtype (any manufacturer) opened.
OSErr OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* ci);
OSErr CloseComponent(ComponentInstance aComponentInstance);
// Whether the instance's component implements the selector (1) or not (0).
SInt32 ComponentFunctionImplemented(ComponentInstance ci, SInt16 ftnNumber);
// The component an instance was opened from.
Component GetComponentOf(ComponentInstance ci);

// Atom containers.
using QTAtomContainer = Handle;
using QTAtom = SInt32;
using QTAtomType = OSType;
using QTAtomID = SInt32;
constexpr QTAtom kParentAtomIsContainer = 0;

OSErr QTNewAtomContainer(QTAtomContainer* atomData);
OSErr QTDisposeAtomContainer(QTAtomContainer atomData);
// A child atom with a copy of dataSize bytes; index 0 (or past the end) appends it after the
// parent's other children of that type. An id of 0 takes the next free one.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id,
                    SInt16 index, SInt32 dataSize, const void* data, QTAtom* newAtom);
QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                       QTAtomID id, SInt16* atomIndex);
// The index-th (1-based) child of that type, 0 when there is none.
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                          SInt16 index, QTAtomID* id);
SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parentAtom, QTAtomType childType);
// The atom's data in place; valid while the container is locked and unchanged.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData);
// Replaces the atom's data with a copy of dataSize bytes (the atom keeps its number).
OSErr QTSetAtomData(QTAtomContainer container, QTAtom atom, SInt32 dataSize, const void* atomData);
OSErr QTLockContainer(QTAtomContainer container);
OSErr QTUnlockContainer(QTAtomContainer container);

// A container's bytes handed on without their handle (an effect's description given to a
// sequence as data): the data of the child (type, id) of the root. Every record's size is checked
// against the bytes there; false when the atom is missing or the bytes are damaged.
bool FindRootAtomInBytes(const UInt8* bytes, size_t size, QTAtomType atomType, QTAtomID id,
                         const UInt8** atomData, SInt32* dataSize);
