/*
 * Holds the defaulted body of the root class's virtual destructor.
 */
#include "platform/mfc/CObject.h"

CObject::~CObject() = default;
