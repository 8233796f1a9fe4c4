/*
 * Copies the compiled pins and CA bundle into the transfer settings, then logs which server and
 * update-file checks this build makes.
 */
#include "app/TrustSettings.h"

#include <algorithm>
#include <string>

#include "support/CurlTransfer.h"
#include "support/LogFile.h"
#include "workers/DeploymentTrust.h"

void apply_compiled_trust() {
  const DeploymentTrust& compiled = CompiledDeploymentTrust();
  TransferTrust trust;
  trust.pins = compiled.tlsPins;
  trust.caBundlePem = compiled.caBundlePem;
  SetTransferTrust(trust);
  if (!trust.VerifiesServers()) {
    LOG_LINE(L"未校验服务器证书：本版本没有公钥指纹，也没有CA证书");
  } else {
    if (!trust.pins.empty()) {
      // The pins form one ';'-separated list, so n separators mean n+1 pins; for example, "a;b"
      // counts 2.
      const long pins = 1 + static_cast<long>(std::count(trust.pins.begin(), trust.pins.end(), ';'));
      LOG_LINE(L"服务器公钥须符合%ld个指纹之一", pins);
    }
    if (!trust.caBundlePem.empty()) LOG_LINE(L"服务器证书及主机名按内置CA证书校验");
  }
  if (compiled.updateKeyPem[0] != '\0') {
    LOG_LINE(L"更新文件须带有效签名");
  } else {
    LOG_LINE(L"更新文件不校验签名");
  }
}
