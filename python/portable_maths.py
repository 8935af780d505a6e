"""portable_maths: sin, cos, tan, exp, log, pow, tanh and atan that give the
same bits on every machine.

The twin of adamopt::portable (src/maths/portablemaths.cpp, src/maths/portabletrig.cpp,
src/maths/detail/pairarithmetic.h): the same algorithms, the same constants and
the same order of operations, in Python floats, which are IEEE 754 doubles
with each + - * / and sqrt rounded to nearest on its own.
Every finite result is faithful: one of the two doubles around the exact
value, and the exact value itself where it is a double. docs/reproducibility.md
gives each function's error bound and how it was obtained.

Only + - * /, exact operations (scaling by powers of two, math.frexp,
math.floor, integers) and these constants are used; no call into the
machine's maths library.
"""
import math

__all__ = ["sin", "cos", "tan", "exp", "log", "pow", "tanh", "atan"]


def _floats(*texts):
    return tuple(float.fromhex(v) for text in texts for v in text.split())


# BEGIN CONSTANTS (scripts/portable-maths-constants.py --write)
# 128/ln2; ln2/128 as C1 (35 bits) + C2
EXP_SPLIT = _floats(
    "0x1.71547652b82fep+7 0x1.62e42fefc0000p-8 -0x1.c610ca86c3899p-44",
)
# 2^(j/128), j = 0..127, as hi, lo
EXP_TABLE = _floats(
    "0x1.0000000000000p+0 0x0.0p+0 0x1.0163da9fb3335p+0",
    "0x1.b61299ab8cdb7p-54 0x1.02c9a3e778061p+0 -0x1.19083535b085dp-56",
    "0x1.04315e86e7f85p+0 -0x1.0a31c1977c96ep-54 0x1.059b0d3158574p+0",
    "0x1.d73e2a475b465p-55 0x1.0706b29ddf6dep+0 -0x1.c91dfe2b13c27p-55",
    "0x1.0874518759bc8p+0 0x1.186be4bb284ffp-57 0x1.09e3ecac6f383p+0",
    "0x1.1487818316136p-54 0x1.0b5586cf9890fp+0 0x1.8a62e4adc610bp-54",
    "0x1.0cc922b7247f7p+0 0x1.01edc16e24f71p-54 0x1.0e3ec32d3d1a2p+0",
    "0x1.03a1727c57b53p-59 0x1.0fb66affed31bp+0 -0x1.b9bedc44ebd7bp-57",
    "0x1.11301d0125b51p+0 -0x1.6c51039449b3ap-54 0x1.12abdc06c31ccp+0",
    "-0x1.1b514b36ca5c7p-58 0x1.1429aaea92de0p+0 -0x1.32fbf9af1369ep-54",
    "0x1.15a98c8a58e51p+0 0x1.2406ab9eeab0ap-55 0x1.172b83c7d517bp+0",
    "-0x1.19041b9d78a76p-55 0x1.18af9388c8deap+0 -0x1.11023d1970f6cp-54",
    "0x1.1a35beb6fcb75p+0 0x1.e5b4c7b4968e4p-55 0x1.1bbe084045cd4p+0",
    "-0x1.95386352ef607p-54 0x1.1d4873168b9aap+0 0x1.e016e00a2643cp-54",
    "0x1.1ed5022fcd91dp+0 -0x1.1df98027bb78cp-54 0x1.2063b88628cd6p+0",
    "0x1.dc775814a8495p-55 0x1.21f49917ddc96p+0 0x1.2a97e9494a5eep-55",
    "0x1.2387a6e756238p+0 0x1.9b07eb6c70573p-54 0x1.251ce4fb2a63fp+0",
    "0x1.ac155bef4f4a4p-55 0x1.26b4565e27cddp+0 0x1.2bd339940e9d9p-55",
    "0x1.284dfe1f56381p+0 -0x1.a4c3a8c3f0d7ep-54 0x1.29e9df51fdee1p+0",
    "0x1.612e8afad1255p-55 0x1.2b87fd0dad990p+0 -0x1.10adcd6381aa4p-59",
    "0x1.2d285a6e4030bp+0 0x1.0024754db41d5p-54 0x1.2ecafa93e2f56p+0",
    "0x1.1ca0f45d52383p-56 0x1.306fe0a31b715p+0 0x1.6f46ad23182e4p-55",
    "0x1.32170fc4cd831p+0 0x1.a9ce78e18047cp-55 0x1.33c08b26416ffp+0",
    "0x1.32721843659a6p-54 0x1.356c55f929ff1p+0 -0x1.b5cee5c4e4628p-55",
    "0x1.371a7373aa9cbp+0 -0x1.63aeabf42eae2p-54 0x1.38cae6d05d866p+0",
    "-0x1.e958d3c9904bdp-54 0x1.3a7db34e59ff7p+0 -0x1.5e436d661f5e3p-56",
    "0x1.3c32dc313a8e5p+0 -0x1.efff8375d29c3p-54 0x1.3dea64c123422p+0",
    "0x1.ada0911f09ebcp-55 0x1.3fa4504ac801cp+0 -0x1.7d023f956f9f3p-54",
    "0x1.4160a21f72e2ap+0 -0x1.ef3691c309278p-58 0x1.431f5d950a897p+0",
    "-0x1.1c7dde35f7999p-55 0x1.44e086061892dp+0 0x1.89b7a04ef80d0p-59",
    "0x1.46a41ed1d0057p+0 0x1.c944bd1648a76p-54 0x1.486a2b5c13cd0p+0",
    "0x1.3c1a3b69062f0p-56 0x1.4a32af0d7d3dep+0 0x1.9cb62f3d1be56p-54",
    "0x1.4bfdad5362a27p+0 0x1.d4397afec42e2p-56 0x1.4dcb299fddd0dp+0",
    "0x1.8ecdbbc6a7833p-54 0x1.4f9b2769d2ca7p+0 -0x1.4b309d25957e3p-54",
    "0x1.516daa2cf6642p+0 -0x1.f768569bd93efp-55 0x1.5342b569d4f82p+0",
    "-0x1.07abe1db13cadp-55 0x1.551a4ca5d920fp+0 -0x1.d689cefede59bp-55",
    "0x1.56f4736b527dap+0 0x1.9bb2c011d93adp-54 0x1.58d12d497c7fdp+0",
    "0x1.295e15b9a1de8p-55 0x1.5ab07dd485429p+0 0x1.6324c054647adp-54",
    "0x1.5c9268a5946b7p+0 0x1.c4b1b816986a2p-60 0x1.5e76f15ad2148p+0",
    "0x1.ba6f93080e65ep-54 0x1.605e1b976dc09p+0 -0x1.3e2429b56de47p-54",
    "0x1.6247eb03a5585p+0 -0x1.383c17e40b497p-54 0x1.6434634ccc320p+0",
    "-0x1.c483c759d8933p-55 0x1.6623882552225p+0 -0x1.bb60987591c34p-54",
    "0x1.68155d44ca973p+0 0x1.038ae44f73e65p-57 0x1.6a09e667f3bcdp+0",
    "-0x1.bdd3413b26456p-54 0x1.6c012750bdabfp+0 -0x1.2895667ff0b0dp-56",
    "0x1.6dfb23c651a2fp+0 -0x1.bbe3a683c88abp-57 0x1.6ff7df9519484p+0",
    "-0x1.83c0f25860ef6p-55 0x1.71f75e8ec5f74p+0 -0x1.16e4786887a99p-55",
    "0x1.73f9a48a58174p+0 -0x1.0a8d96c65d53cp-54 0x1.75feb564267c9p+0",
    "-0x1.0245957316dd3p-54 0x1.780694fde5d3fp+0 0x1.866b80a02162dp-54",
    "0x1.7a11473eb0187p+0 -0x1.41577ee04992fp-55 0x1.7c1ed0130c132p+0",
    "0x1.f124cd1164dd6p-54 0x1.7e2f336cf4e62p+0 0x1.05d02ba15797ep-56",
    "0x1.80427543e1a12p+0 -0x1.27c86626d972bp-54 0x1.82589994cce13p+0",
    "-0x1.d4c1dd41532d8p-54 0x1.8471a4623c7adp+0 -0x1.8d684a341cdfbp-55",
    "0x1.868d99b4492edp+0 -0x1.fc6f89bd4f6bap-54 0x1.88ac7d98a6699p+0",
    "0x1.994c2f37cb53ap-54 0x1.8ace5422aa0dbp+0 0x1.6e9f156864b27p-54",
    "0x1.8cf3216b5448cp+0 -0x1.0d55e32e9e3aap-56 0x1.8f1ae99157736p+0",
    "0x1.5cc13a2e3976cp-55 0x1.9145b0b91ffc6p+0 -0x1.dd6792e582524p-54",
    "0x1.93737b0cdc5e5p+0 -0x1.75fc781b57ebcp-57 0x1.95a44cbc8520fp+0",
    "-0x1.64b7c96a5f039p-56 0x1.97d829fde4e50p+0 -0x1.d185b7c1b85d1p-54",
    "0x1.9a0f170ca07bap+0 -0x1.173bd91cee632p-54 0x1.9c49182a3f090p+0",
    "0x1.c7c46b071f2bep-56 0x1.9e86319e32323p+0 0x1.824ca78e64c6ep-56",
    "0x1.a0c667b5de565p+0 -0x1.359495d1cd533p-54 0x1.a309bec4a2d33p+0",
    "0x1.6305c7ddc36abp-54 0x1.a5503b23e255dp+0 -0x1.d2f6edb8d41e1p-54",
    "0x1.a799e1330b358p+0 0x1.bcb7ecac563c7p-54 0x1.a9e6b5579fdbfp+0",
    "0x1.0fac90ef7fd31p-54 0x1.ac36bbfd3f37ap+0 -0x1.f9234cae76cd0p-55",
    "0x1.ae89f995ad3adp+0 0x1.7a1cd345dcc81p-54 0x1.b0e07298db666p+0",
    "-0x1.bdef54c80e425p-54 0x1.b33a2b84f15fbp+0 -0x1.2805e3084d708p-57",
    "0x1.b59728de5593ap+0 -0x1.c71dfbbba6de3p-54 0x1.b7f76f2fb5e47p+0",
    "-0x1.5584f7e54ac3bp-56 0x1.ba5b030a1064ap+0 -0x1.efcd30e54292ep-54",
    "0x1.bcc1e904bc1d2p+0 0x1.23dd07a2d9e84p-55 0x1.bf2c25bd71e09p+0",
    "-0x1.efdca3f6b9c73p-54 0x1.c199bdd85529cp+0 0x1.11065895048ddp-55",
    "0x1.c40ab5fffd07ap+0 0x1.b4537e083c60ap-54 0x1.c67f12e57d14bp+0",
    "0x1.2884dff483cadp-54 0x1.c8f6d9406e7b5p+0 0x1.1acbc48805c44p-56",
    "0x1.cb720dcef9069p+0 0x1.503cbd1e949dbp-56 0x1.cdf0b555dc3fap+0",
    "-0x1.dd83b53829d72p-55 0x1.d072d4a07897cp+0 -0x1.cbc3743797a9cp-54",
    "0x1.d2f87080d89f2p+0 -0x1.d487b719d8578p-54 0x1.d5818dcfba487p+0",
    "0x1.2ed02d75b3707p-55 0x1.d80e316c98398p+0 -0x1.11ec18beddfe8p-54",
    "0x1.da9e603db3285p+0 0x1.c2300696db532p-54 0x1.dd321f301b460p+0",
    "0x1.2da5778f018c3p-54 0x1.dfc97337b9b5fp+0 -0x1.1a5cd4f184b5cp-54",
    "0x1.e264614f5a129p+0 -0x1.7b627817a1496p-54 0x1.e502ee78b3ff6p+0",
    "0x1.39e8980a9cc8fp-55 0x1.e7a51fbc74c83p+0 0x1.2d522ca0c8de2p-54",
    "0x1.ea4afa2a490dap+0 -0x1.e9c23179c2893p-54 0x1.ecf482d8e67f1p+0",
    "-0x1.c93f3b411ad8cp-54 0x1.efa1bee615a27p+0 0x1.dc7f486a4b6b0p-54",
    "0x1.f252b376bba97p+0 0x1.3a1a5bf0d8e43p-54 0x1.f50765b6e4540p+0",
    "0x1.9d3e12dd8a18bp-54 0x1.f7bfdad9cbe14p+0 -0x1.dbb12d006350ap-54",
    "0x1.fa7c1819e90d8p+0 0x1.74853f3a5931ep-55 0x1.fd3c22b8f71f1p+0",
    "0x1.2eb74966579e7p-57",
)
# e^r - 1 - r - r^2/2 = r^3 P(r), |r| <= 1.01 ln2/256; error 2^-72.6 of e^r - 1
EXP_POLY = _floats(
    "0x1.5555555555555p-3 0x1.5555555555517p-5 0x1.11111111110f5p-7",
    "0x1.6c16c567c457fp-10 0x1.a01a052a7b6a1p-13",
)
# ln2 as hi (42 bits, so that e * hi is exact) + lo
LOG_LN2 = _floats(
    "0x1.62e42fefa3800p-1 0x1.ef35793c76730p-45",
)
# log(j/128), j = 90..181, as hi, lo
LOG_TABLE = _floats(
    "-0x1.68ac83e9c6a14p-2 -0x1.a64eadd740178p-58 -0x1.5d5bddf595f30p-2",
    "0x1.6541148cbb8a2p-56 -0x1.522ae0738a3d8p-2 0x1.8f7e9b38a6979p-57",
    "-0x1.4718dc271c41bp-2 -0x1.8fb4c14c56eefp-60 -0x1.3c25277333184p-2",
    "0x1.2ad27e50a8ec6p-56 -0x1.314f1e1d35ce4p-2 0x1.3d69909e5c3dcp-56",
    "-0x1.269621134db92p-2 -0x1.e0efadd9db02bp-56 -0x1.1bf99635a6b95p-2",
    "0x1.12aeb84249223p-57 -0x1.1178e8227e47cp-2 0x1.0e63a5f01c691p-57",
    "-0x1.07138604d5862p-2 -0x1.cdb16ed4e9138p-56 -0x1.f991c6cb3b379p-3",
    "-0x1.f665066f980a2p-57 -0x1.e530effe71012p-3 -0x1.2276041f43042p-59",
    "-0x1.d1037f2655e7bp-3 -0x1.60629242471a2p-57 -0x1.bd087383bd8adp-3",
    "-0x1.dd355f6a516d7p-60 -0x1.a93ed3c8ad9e3p-3 -0x1.bcafa9de97203p-57",
    "-0x1.95a5adcf7017fp-3 -0x1.142c507fb7a3dp-58 -0x1.823c16551a3c2p-3",
    "0x1.1232ce70be781p-57 -0x1.6f0128b756abcp-3 0x1.8de59c21e166cp-57",
    "-0x1.5bf406b543db2p-3 0x1.1f5b44c0df7e7p-61 -0x1.4913d8333b561p-3",
    "0x1.0d5604930f135p-58 -0x1.365fcb0159016p-3 -0x1.7d411a5b944adp-58",
    "-0x1.23d712a49c202p-3 0x1.6e38161051d69p-57 -0x1.1178e8227e47cp-3",
    "0x1.0e63a5f01c691p-58 -0x1.fe89139dbd566p-4 0x1.ac9f4215f9393p-58",
    "-0x1.da727638446a2p-4 -0x1.401fa71733019p-58 -0x1.b6ac88dad5b1cp-4",
    "0x1.0057eed1ca59fp-59 -0x1.9335e5d594989p-4 0x1.478a85704ccb7p-58",
    "-0x1.700d30aeac0e1p-4 0x1.72566212cdd05p-61 -0x1.4d3115d207eacp-4",
    "-0x1.769f42c7842ccp-58 -0x1.2aa04a44717a5p-4 0x1.d15d38d2fa3f7p-58",
    "-0x1.08598b59e3a07p-4 0x1.dd7009902bf32p-58 -0x1.ccb73cdddb2ccp-5",
    "0x1.e48fb0500efd4p-59 -0x1.894aa149fb343p-5 -0x1.a8be97660a23dp-60",
    "-0x1.466aed42de3eap-5 0x1.cdd6f7f4a137ep-59 -0x1.0415d89e74444p-5",
    "-0x1.c05cf1d753622p-59 -0x1.8492528c8cabfp-6 0x1.d192d0619fa67p-60",
    "-0x1.0205658935847p-6 -0x1.27c8e8416e71fp-60 -0x1.010157588de71p-7",
    "-0x1.46662d417ced0p-62 0x0.0p+0 0x0.0p+0",
    "0x1.fe02a6b106789p-8 -0x1.e44b7e3711ebfp-67 0x1.fc0a8b0fc03e4p-7",
    "-0x1.83092c59642a1p-62 0x1.7b91b07d5b11bp-6 -0x1.5b602ace3a510p-60",
    "0x1.f829b0e783300p-6 0x1.33e3f04f1ef23p-60 0x1.39e87b9febd60p-5",
    "-0x1.5bfa937f551bbp-59 0x1.77458f632dcfcp-5 0x1.18d3ca87b9296p-59",
    "0x1.b42dd711971bfp-5 -0x1.eb9759c130499p-60 0x1.f0a30c01162a6p-5",
    "0x1.85f325c5bbacdp-59 0x1.16536eea37ae1p-4 -0x1.79da3e8c22cdap-60",
    "0x1.341d7961bd1d1p-4 -0x1.b599f227becbbp-58 0x1.51b073f06183fp-4",
    "0x1.a49e39a1a8be4p-58 0x1.6f0d28ae56b4cp-4 -0x1.906d99184b992p-58",
    "0x1.8c345d6319b21p-4 -0x1.4a697ab3424a9p-61 0x1.a926d3a4ad563p-4",
    "0x1.942f48aa70ea9p-58 0x1.c5e548f5bc743p-4 0x1.5d617ef8161b1p-60",
    "0x1.e27076e2af2e6p-4 -0x1.61578001e0162p-60 0x1.fec9131dbeabbp-4",
    "-0x1.5746b9981b36cp-58 0x1.0d77e7cd08e59p-3 0x1.9a5dc5e9030acp-57",
    "0x1.1b72ad52f67a0p-3 0x1.483023472cd74p-58 0x1.29552f81ff523p-3",
    "0x1.301771c407dbfp-57 0x1.371fc201e8f74p-3 0x1.de6cb62af18a0p-58",
    "0x1.44d2b6ccb7d1ep-3 0x1.9f4f6543e1f88p-57 0x1.526e5e3a1b438p-3",
    "-0x1.746ff8a470d3ap-57 0x1.5ff3070a793d4p-3 -0x1.bc60efafc6f6ep-58",
    "0x1.6d60fe719d21dp-3 -0x1.caae268ecd179p-57 0x1.7ab890210d909p-3",
    "0x1.be36b2d6a0608p-59 0x1.87fa06520c911p-3 -0x1.bf7fdbfa08d9ap-57",
    "0x1.9525a9cf456b4p-3 0x1.d904c1d4e2e26p-57 0x1.a23bc1fe2b563p-3",
    "0x1.93711b07a998cp-59 0x1.af3c94e80bff3p-3 -0x1.398cff3641985p-58",
    "0x1.bc286742d8cd6p-3 0x1.4fce744870f55p-58 0x1.c8ff7c79a9a22p-3",
    "-0x1.4f689f8434012p-57 0x1.d5c216b4fbb91p-3 0x1.6e443597e4d40p-57",
    "0x1.e27076e2af2e6p-3 -0x1.61578001e0162p-59 0x1.ef0adcbdc5936p-3",
    "0x1.48637950dc20dp-57 0x1.fb9186d5e3e2bp-3 -0x1.caaae64f21acbp-57",
    "0x1.0402594b4d041p-2 -0x1.28ec217a5022dp-57 0x1.0a324e27390e3p-2",
    "0x1.7dcfde8061c03p-56 0x1.1058bf9ae4ad5p-2 0x1.89fa0ab4cb31dp-58",
    "0x1.1675cababa60ep-2 0x1.ce63eab883717p-61 0x1.1c898c16999fbp-2",
    "-0x1.0e5c62aff1c44p-60 0x1.22941fbcf7966p-2 -0x1.76f5eb09628afp-56",
    "0x1.2895a13de86a3p-2 0x1.7ad24c13f040ep-56 0x1.2e8e2bae11d31p-2",
    "-0x1.8f4cdb95ebdf9p-56 0x1.347dd9a987d55p-2 -0x1.4dd4c580919f8p-57",
    "0x1.3a64c556945eap-2 -0x1.c68651945f97cp-57 0x1.404308686a7e4p-2",
    "-0x1.0bcfb6082ce6dp-56 0x1.4618bc21c5ec2p-2 0x1.f42decdeccf1dp-56",
    "0x1.4be5f957778a1p-2 -0x1.259b35b04813dp-57 0x1.51aad872df82dp-2",
    "0x1.3927ac19f55e3p-59 0x1.5767717455a6cp-2 0x1.526adb283660cp-56",
    "0x1.5d1bdbf5809cap-2 0x1.4236383dc7fe1p-56 0x1.62c82f2b9c795p-2",
    "0x1.7b7af915300e5p-57",
)
# log(1 + u) - u + u^2/2 = u^3 P(u), |u| <= 1.01 * 2^-8 * 128/90; error 2^-69.5 of log(1 + u)
LOG_POLY = _floats(
    "0x1.5555555555555p-2 -0x1.0000000000000p-2 0x1.999999999999ap-3",
    "-0x1.5555555555581p-3 0x1.24924924924bbp-3 -0x1.fffffff66b8bbp-4",
    "0x1.c71c71be44a3ap-4 -0x1.999fca55973d2p-4 0x1.7462ce1ae6b40p-4",
)
# 32/pi; pi/32 as P1 (39 bits) + P2 (39 bits) + P3; pi/32 as hi, lo
TRIG_SPLIT = _floats(
    "0x1.45f306dc9c883p+3 0x1.921fb54444000p-4 -0x1.2e7b967674000p-44",
    "0x1.8a2e03707344ap-85 0x1.921fb54442d18p-4 0x1.1a62633145c07p-58",
)
# sin(j pi/32) as hi, lo, then cos(j pi/32) as hi, lo, j = 0..15
TRIG_TABLE = _floats(
    "0x0.0p+0 0x0.0p+0 0x1.0000000000000p+0",
    "0x0.0p+0 0x1.917a6bc29b42cp-4 -0x1.e2718d26ed688p-60",
    "0x1.fd88da3d12526p-1 -0x1.87df6378811c7p-55 0x1.8f8b83c69a60bp-3",
    "-0x1.26d19b9ff8d82p-57 0x1.f6297cff75cb0p-1 0x1.562172a361fd3p-56",
    "0x1.294062ed59f06p-2 -0x1.5d28da2c4612dp-56 0x1.e9f4156c62ddap-1",
    "0x1.760b1e2e3f81ep-55 0x1.87de2a6aea963p-2 -0x1.72cedd3d5a610p-57",
    "0x1.d906bcf328d46p-1 0x1.457e610231ac2p-56 0x1.e2b5d3806f63bp-2",
    "0x1.e0d891d3c6841p-58 0x1.c38b2f180bdb1p-1 -0x1.6e0b1757c8d07p-56",
    "0x1.1c73b39ae68c8p-1 0x1.b25dd267f6600p-55 0x1.a9b66290ea1a3p-1",
    "0x1.9f630e8b6dac8p-60 0x1.44cf325091dd6p-1 0x1.8076a2cfdc6b3p-57",
    "0x1.8bc806b151741p-1 -0x1.2c5e12ed1336dp-55 0x1.6a09e667f3bcdp-1",
    "-0x1.bdd3413b26456p-55 0x1.6a09e667f3bcdp-1 -0x1.bdd3413b26456p-55",
    "0x1.8bc806b151741p-1 -0x1.2c5e12ed1336dp-55 0x1.44cf325091dd6p-1",
    "0x1.8076a2cfdc6b3p-57 0x1.a9b66290ea1a3p-1 0x1.9f630e8b6dac8p-60",
    "0x1.1c73b39ae68c8p-1 0x1.b25dd267f6600p-55 0x1.c38b2f180bdb1p-1",
    "-0x1.6e0b1757c8d07p-56 0x1.e2b5d3806f63bp-2 0x1.e0d891d3c6841p-58",
    "0x1.d906bcf328d46p-1 0x1.457e610231ac2p-56 0x1.87de2a6aea963p-2",
    "-0x1.72cedd3d5a610p-57 0x1.e9f4156c62ddap-1 0x1.760b1e2e3f81ep-55",
    "0x1.294062ed59f06p-2 -0x1.5d28da2c4612dp-56 0x1.f6297cff75cb0p-1",
    "0x1.562172a361fd3p-56 0x1.8f8b83c69a60bp-3 -0x1.26d19b9ff8d82p-57",
    "0x1.fd88da3d12526p-1 -0x1.87df6378811c7p-55 0x1.917a6bc29b42cp-4",
    "-0x1.e2718d26ed688p-60",
)
# sin r - r = r^3 P(r^2), |r| <= 1.01 pi/64; error 2^-64.3 of sin r
SIN_POLY = _floats(
    "-0x1.5555555555555p-3 0x1.11111111110dbp-7 -0x1.a01a019971e64p-13",
    "0x1.71d9ff0ffa2bap-19",
)
# cos r - 1 = r^2 P(r^2), |r| <= 1.01 pi/64; error 2^-70.4 of cos r
COS_POLY = _floats(
    "-0x1.0000000000000p-1 0x1.55555555554c2p-5 -0x1.6c16c162ef9eep-10",
    "0x1.a01430221d637p-16",
)
# atan(j/32), j = 0..32, as hi, lo; then pi/2 as hi, lo
ATAN_TABLE = _floats(
    "0x0.0p+0 0x0.0p+0 0x1.ffd55bba97625p-6",
    "-0x1.5ec431444912cp-60 0x1.ff55bb72cfdeap-5 -0x1.c934d86d23f1dp-60",
    "0x1.7ee182602f10fp-4 -0x1.cfb654c0c3d98p-58 0x1.fd5ba9aac2f6ep-4",
    "-0x1.cd37686760c17p-59 0x1.3d6eee8c6626cp-3 0x1.61a3b0ce9281bp-57",
    "0x1.7b97b4bce5b02p-3 0x1.347b0b4f881cap-58 0x1.b90d7529260a2p-3",
    "0x1.17b10d2e0e5abp-61 0x1.f5b75f92c80ddp-3 0x1.8ab6e3cf7afbdp-57",
    "0x1.18bf5a30bf178p-2 0x1.30ca4748b1bf9p-57 0x1.362773707ebccp-2",
    "-0x1.963a544b672d8p-57 0x1.530ad9951cd4ap-2 -0x1.2566480884082p-57",
    "0x1.6f61941e4def1p-2 -0x1.c63aae6f6e918p-56 0x1.8b24d394a1b25p-2",
    "0x1.b6d0ba3748fa8p-56 0x1.a64eec3cc23fdp-2 -0x1.24dec1b50b7ffp-56",
    "0x1.c0db4c94ec9f0p-2 -0x1.cc1ce70934c34p-56 0x1.dac670561bb4fp-2",
    "0x1.a2b7f222f65e2p-56 0x1.f40dd0b541418p-2 -0x1.a3992dc382a23p-57",
    "0x1.0657e94db30d0p-1 -0x1.d5b495f6349e6p-56 0x1.1255d9bfbd2a9p-1",
    "-0x1.2bdaee1c0ee35p-58 0x1.1e00babdefeb4p-1 -0x1.928df287a668fp-58",
    "0x1.2958e59308e31p-1 -0x1.09e73b0c6c087p-56 0x1.345f01cce37bbp-1",
    "0x1.1021137c71102p-55 0x1.3f13fb89e96f4p-1 0x1.ecf8b492644f0p-56",
    "0x1.4978fa3269ee1p-1 0x1.2419a87f2a458p-56 0x1.538f57b89061fp-1",
    "-0x1.1bb74abda520cp-55 0x1.5d58987169b18p-1 0x1.0028e4bc5e7cap-57",
    "0x1.66d663923e087p-1 -0x1.6ea6febe8bbbap-56 0x1.700a7c5784634p-1",
    "-0x1.8c34d25aadef6p-56 0x1.78f6bbd5d315ep-1 0x1.406a089803740p-55",
    "0x1.819d0b7158a4dp-1 -0x1.bf76229d3b917p-56 0x1.89ff5ff57f1f8p-1",
    "-0x1.55b9a5e177a1bp-55 0x1.921fb54442d18p-1 0x1.1a62633145c07p-55",
    "0x1.921fb54442d18p+0 0x1.1a62633145c07p-54",
)
# atan u - u = u^3 P(u^2), |u| <= 1.01/64; error 2^-66.6 of atan u
ATAN_POLY = _floats(
    "-0x1.5555555555555p-2 0x1.9999999999999p-3 -0x1.249249248a1fdp-3",
    "0x1.c71c6efa39f6fp-4 -0x1.742ae361c4c1fp-4",
)
# floor(32/pi * 2^1216) in 32-bit words, most significant first
PH_WORDS = (
    0x0000000a, 0x2f9836e4, 0xe441529f, 0xc2757d1f, 0x534ddc0d, 0xb6295993,
    0xc439041f, 0xe5163abd, 0xebbc561b, 0x7246e3a4, 0x24dd2e00, 0x6492eea0,
    0x9d1921cf, 0xe1deb1cb, 0x129a73ee, 0x88235f52, 0xebb4484e, 0x99c7026b,
    0x45f7e413, 0x991d6398, 0x35339f49, 0xc845f8bb, 0xdf9283b1, 0xff897ffd,
    0xe05980fe, 0xf2f118b5, 0xa0a6d1f6, 0xd367ecf2, 0x7cb09b74, 0xf463f669,
    0xe5fea2d7, 0x527bac7e, 0xbe5f17b3, 0xd0739f78, 0xa5292ea6, 0xbfb5fb11,
    0xf8d5d085, 0x6033046f, 0xc7b6babf,
)
# END CONSTANTS

_INF = math.inf
_NAN = math.nan  # the same quiet NaN on every machine, where a result is invalid
_SPLITTER = 134217729.0  # 2^27 + 1


def _two(k):
    """2^k, exactly, for -1022 <= k <= 1023."""
    return math.ldexp(1.0, k)


def _split(a):
    # Veltkamp: a = hi + lo, each of at most 26 bits.
    t = _SPLITTER * a
    hi = t - (t - a)
    return hi, a - hi


def _two_prod(a, b):
    # Dekker: p + e == a * b exactly (no fused multiply-add needed).
    p = a * b
    ah, al = _split(a)
    bh, bl = _split(b)
    return p, (((ah * bh - p) + ah * bl) + al * bh) + al * bl


def _two_sum(a, b):
    # Knuth: s + e == a + b exactly.
    s = a + b
    bb = s - a
    return s, (a - (s - bb)) + (b - bb)


def _fast_two_sum(a, b):
    # s + e == a + b exactly when |a| >= |b| or a == 0.
    s = a + b
    return s, b - (s - a)


def _polynomial(t, coefficients):
    # Horner, the highest coefficient first.
    value = coefficients[-1]
    for c in reversed(coefficients[:-1]):
        value = value * t + c
    return value


def _scale(y, k):
    """y * 2^k, rounded once."""
    if k > 1000:
        return (y * _two(k - 1000)) * _two(1000)
    if k < -1000:
        return (y * _two(k + 1000)) * _two(-1000)
    return y * _two(k)


def _exp_parts(zh, zl):
    """e^(zh + zl) = 2^k (h + l) for |zh| < 746."""
    n = math.floor(zh * EXP_SPLIT[0] + 0.5)
    j = n & 127
    k = (n - j) // 128
    nf = float(n)
    # r = z - n ln2/128, |r| <= ln2/256, as rh + rl.
    t1 = zh - nf * EXP_SPLIT[1]
    rh, rl = _two_sum(t1, -(nf * EXP_SPLIT[2]))
    rh, rl = _fast_two_sum(rh, rl + zl)
    # e^r - 1 = rh + pl
    q = rh * rh
    pl = rl + ((q * 0.5 + rh * rl) + (q * rh) * _polynomial(rh, EXP_POLY))
    # e^z / 2^k = T (1 + p), T = 2^(j/128) = th + tl
    th = EXP_TABLE[2 * j]
    tl = EXP_TABLE[2 * j + 1]
    ah, al = _two_prod(th, rh)
    s, e = _two_sum(th, ah)
    lo = ((e + al) + (th * pl + tl)) + tl * (rh + pl)
    h, l = _fast_two_sum(s, lo)
    return k, h, l


def _log_pair(x):
    """log x as h + l for finite x > 0."""
    m, e = math.frexp(x)
    if m < 0.70710678118654757:
        m = m + m
        e = e - 1
    # m = F + f, F = j/128, |f| <= 2^-8; u = f/F = uh + ul
    j = math.floor(m * 128.0 + 0.5)
    big_f = j / 128.0
    f = m - big_f
    uh = f / big_f
    ph, pl = _two_prod(uh, big_f)
    ul = ((f - ph) - pl) / big_f
    sh, sl = _two_prod(uh, uh)
    # log x = e ln2 + log F + u - u^2/2 + u^3 P(u)
    ef = float(e)
    s, e1 = _two_sum(ef * LOG_LN2[0], LOG_TABLE[2 * (j - 90)])
    s, e2 = _two_sum(s, uh)
    s, e3 = _two_sum(s, -0.5 * sh)
    tail = (uh * sh) * _polynomial(uh, LOG_POLY)
    lo = ((e1 + e2) + e3) + ((ef * LOG_LN2[1] + LOG_TABLE[2 * (j - 90) + 1]) + ((ul - 0.5 * sl) - uh * ul)) + tail
    return _fast_two_sum(s, lo)


def _payne_hanek(a):
    """n, rh, rl with a = n pi/32 + rh + rl, for finite a >= 1024."""
    m, e = math.frexp(a)
    mantissa = int(math.ldexp(m, 53))
    shift = 1216 - (e - 53)  # a * 32/pi = mantissa * T * 2^-shift
    # T's bits from 2^(shift - 192) up to 2^(shift + 6): lower bits move the
    # result by less than 2^-139, higher ones by multiples of 64.
    window = (_PH_VALUE >> (shift - 192)) & ((1 << 198) - 1)
    product = (mantissa * window) & ((1 << 198) - 1)
    n = product >> 192
    fraction = product & ((1 << 192) - 1)
    negative = fraction >= (1 << 191)
    if negative:
        fraction = (1 << 192) - fraction
        n = n + 1
    top = max(fraction.bit_length() - 53, 0)
    high = fraction >> top
    rest = fraction & ((1 << top) - 1)
    below = max(top - 53, 0)
    low = rest >> below
    fh = math.ldexp(float(high), top - 192)
    fl = math.ldexp(float(low), below - 192)
    ah, al = _two_prod(fh, TRIG_SPLIT[4])
    al = al + (fh * TRIG_SPLIT[5] + fl * TRIG_SPLIT[4])
    rh, rl = _fast_two_sum(ah, al)
    if negative:
        return n, -rh, -rl
    return n, rh, rl


def _reduce(x):
    """n, rh, rl with x = n pi/32 + rh + rl, |rh| <= 1.01 pi/64, finite x."""
    a = abs(x)
    if a < 1024.0:
        n = math.floor(a * TRIG_SPLIT[0] + 0.5)
        nf = float(n)
        t1 = a - nf * TRIG_SPLIT[1]
        h, l = _two_sum(t1, -(nf * TRIG_SPLIT[2]))
        h2, l2 = _two_sum(h, -(nf * TRIG_SPLIT[3]))
        rh, rl = _fast_two_sum(h2, l + l2)
    else:
        n, rh, rl = _payne_hanek(a)
    if x < 0.0:
        return -n, -rh, -rl
    return n, rh, rl


def _sin_cos_pairs(x):
    """(sin x as h, l), (cos x as h, l) for finite |x| >= 2^-27."""
    n, rh, rl = _reduce(x)
    j = n & 15
    z = rh * rh
    sp = rl + (rh * z) * _polynomial(z, SIN_POLY)  # sin r - rh
    cp = z * _polynomial(z, COS_POLY) - rh * rl  # cos r - 1
    sh, sl, ch, cl = TRIG_TABLE[4 * j:4 * j + 4]
    # theta = j pi/32 + r: sin theta = S cos r + C sin r, cos theta = C cos r - S sin r
    ah, al = _two_prod(ch, rh)
    s, e = _two_sum(sh, ah)
    sine = _fast_two_sum(s, (((e + al) + sl) + (sh * cp + ch * sp)) + cl * rh)
    bh, bl = _two_prod(sh, rh)
    c, e = _two_sum(ch, -bh)
    cosine = _fast_two_sum(c, (((e - bl) + cl) + (ch * cp - sh * sp)) - sl * rh)
    quadrant = (n >> 4) & 3
    if quadrant == 0:
        return sine, cosine
    if quadrant == 1:
        return cosine, (-sine[0], -sine[1])
    if quadrant == 2:
        return (-sine[0], -sine[1]), (-cosine[0], -cosine[1])
    return (-cosine[0], -cosine[1]), sine


def _divide(nh, nl, dh, dl):
    """(nh + nl) / (dh + dl), rounded once at the end."""
    q = nh / dh
    ph, pl = _two_prod(q, dh)
    return q + ((((nh - ph) - pl) + nl) - q * dl) / dh


def sin(x):
    if x != x or abs(x) < 2.0 ** -27:
        return x
    if abs(x) == _INF:
        return _NAN
    return _sin_cos_pairs(x)[0][0]


def cos(x):
    if x != x:
        return x
    if abs(x) < 2.0 ** -27:
        return 1.0
    if abs(x) == _INF:
        return _NAN
    return _sin_cos_pairs(x)[1][0]


def tan(x):
    if x != x or abs(x) < 2.0 ** -27:
        return x
    if abs(x) == _INF:
        return _NAN
    (sh, sl), (ch, cl) = _sin_cos_pairs(x)
    return _divide(sh, sl, ch, cl)


def exp(x):
    if x != x:
        return x
    if x > 709.8:
        return _INF
    if x < -745.2:
        return 0.0
    if abs(x) < 2.0 ** -60:
        return 1.0 + x
    k, h, l = _exp_parts(x, 0.0)
    return _scale(h + l, k)


def log(x):
    if x != x or x == _INF:
        return x
    if x == 0.0:
        return -_INF
    if x < 0.0:
        return _NAN
    return _log_pair(x)[0]


def _odd_integer(y):
    return abs(y) < 2.0 ** 53 and math.floor(y) == y and math.floor(y * 0.5) != y * 0.5


def _pow_special(x, y):
    """pow's value where x or y is 0, 1, an infinity or a NaN, or None."""
    if y == 0.0 or x == 1.0:
        return 1.0
    if x != x:
        return x
    if y != y:
        return y
    if x == 0.0:
        if y < 0.0:
            return math.copysign(_INF, x) if _odd_integer(y) else _INF
        return x if _odd_integer(y) else 0.0
    if abs(y) == _INF:
        if x == -1.0:
            return 1.0
        return _INF if (abs(x) < 1.0) == (y < 0.0) else 0.0
    if abs(x) == _INF:
        sign = -1.0 if x < 0.0 and _odd_integer(y) else 1.0
        return sign * (_INF if y > 0.0 else 0.0)
    return None


def pow(x, y):
    special = _pow_special(x, y)
    if special is not None:
        return special
    sign = 1.0
    if x < 0.0:
        if math.floor(y) != y:
            return _NAN
        sign = -1.0 if _odd_integer(y) else 1.0
    lh, ll = _log_pair(abs(x))
    zh = y * lh
    if zh > 709.8:
        return sign * _INF
    if zh < -745.2:
        return sign * 0.0
    ph, pl = _two_prod(y, lh)
    zh, zl = _fast_two_sum(ph, pl + y * ll)
    k, h, l = _exp_parts(zh, zl)
    return sign * _scale(h + l, k)


def tanh(x):
    if x != x:
        return x
    a = abs(x)
    if a < 2.0 ** -27:
        return x
    if a > 22.0:
        return 1.0 if x > 0.0 else -1.0
    # tanh a = E / (E + 2), E = e^(2a) - 1
    k, h, l = _exp_parts(a + a, 0.0)
    two_to_k = _two(k)
    s, e = _two_sum(h * two_to_k, -1.0)
    eh, el = _fast_two_sum(s, e + l * two_to_k)
    dh, e = _two_sum(eh, 2.0)
    t = _divide(eh, el, dh, e + el)
    return t if x > 0.0 else -t


def _atan_pair(xh, xl):
    """atan(xh + xl) as h, l for 0 <= xh <= 1."""
    j = math.floor(xh * 32.0 + 0.5)
    c = j / 32.0
    # atan x = atan c + atan u, u = (x - c) / (1 + x c), |u| <= 1/64
    nh, nl = _two_sum(xh - c, xl)
    ph, pl = _two_prod(xh, c)
    dh, e = _two_sum(1.0, ph)
    dl = (e + pl) + xl * c
    uh = nh / dh
    qh, ql = _two_prod(uh, dh)
    ul = ((((nh - qh) - ql) + nl) - uh * dl) / dh
    z = uh * uh
    s, e = _two_sum(ATAN_TABLE[2 * j], uh)
    lo = ((e + ATAN_TABLE[2 * j + 1]) + ul) + (uh * z) * _polynomial(z, ATAN_POLY)
    return _fast_two_sum(s, lo)


def atan(x):
    if x != x:
        return x
    a = abs(x)
    if a < 2.0 ** -27:
        return x
    if a > 2.0 ** 60:
        t = ATAN_TABLE[66]
    elif a <= 1.0:
        t = _atan_pair(a, 0.0)[0]
    else:
        # atan a = pi/2 - atan(1/a)
        yh = 1.0 / a
        ph, pl = _two_prod(yh, a)
        th, tl = _atan_pair(yh, ((1.0 - ph) - pl) / a)
        s, e = _two_sum(ATAN_TABLE[66], -th)
        t = s + ((e + ATAN_TABLE[67]) - tl)
    return t if x > 0.0 else -t


_PH_VALUE = 0
for _word in PH_WORDS:
    _PH_VALUE = (_PH_VALUE << 32) | _word
