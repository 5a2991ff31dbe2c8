// Runs a registry script in the usual component-registration syntax against
// the class registration file:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {guid} = s 'Name'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Registering writes every key and value; a ForceRemove key is deleted with
// everything under it first. Unregistering removes every key the script names
// except NoRemove keys (which are only descended into) and keys that still
// hold entries the script did not name. %NAME% is replaced from `replacements`.
#pragma once

#include "platform/com/Com.h"

#include <map>
#include <string>

HRESULT RunRegistryScript(const std::string& script, const std::map<std::string, std::string>& replacements,
                          bool registering, const std::string& registryPath);
