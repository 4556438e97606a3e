#include "cloud/RCloudDriveBaseAPI.h"

RCloudDriveBaseAPI::~RCloudDriveBaseAPI() = default;
