#include "app/core/AppClasses.h"

#include "anim/KeyframedParameter.h"
#include "app/project/BinItems.h"
#include "base/streams/FilmRefStreamingTable.h"
#include "base/streams/StreamClassRegistry.h"
#include "clip/Clip.h"
#include "comp/CompNodes.h"
#include "track/ClipTrackers.h"

// The stream tags of the program's saved classes, in registration order. Each subsystem's classes
// join the list as they are written: keyframes ('Skey' 'Hkey' 'Lkey'), parameters and their values
// ('kyPR' 'fixP' 'bolP' 'lonP' 'layP' 'rgbP' 'pt2P' 'enuP'), UI attributes ('fsUI' 'fpUI' 'asUI'
// 'puUI' 'lyUI' 'isUI' 'cbUI' twice, 'ptUI' 'clUI' 'csUI' 'arbP' 'aaUI'), then 'frSt', the clip
// and its caches ('clip' 'chff' 'cach'), the bin ('prBN' 'clBI' 'cmBI' 'rsBI' 'mtBI') and the
// composition ('CxCG' 'xLay' 'aeND' 'cmND' 'roND' 'coND' 'fmND' 'geND' 'giND' 'rnND').
void RegisterAppClasses() {
  RegisterKeyframedParameterClasses();  // keyframes, values, UI attributes, parameters
  RegisterStreamClass(FilmRefStreamingTable::kStreamTag, CreateStreamable<FilmRefStreamingTable>);
  RegisterClipClasses();          // the clip, its settings record and its disk caches
  InstallClipTrackerStreaming();  // and the trackers inside the clip's record
  InstallClipTrackerFrameFollowing();
  RegisterProjectClasses();
  RegisterCompNodeClasses();
}
